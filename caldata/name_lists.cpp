#include <cstring>
#include <new>

#include "caldata/caldata.h"
#include "caldata/coding.h"
#include "caldata/text_index.h"

namespace {

// The parts of one list, as both lists hold them: `names` is the array of
// n + 1 entries, `pending` owns the copies that its first entries point at
// while names are added, and `buf` the block loaded for reading.
struct NAME_LIST {
  CAL_DATA& container;
  std::int16_t section;
  int n;
  char** names;
  std::unique_ptr<char[]>* pending;
  std::unique_ptr<char[]>& buf;
};

// The writing side of both lists.
std::int16_t PutName(const NAME_LIST& list, const char* name) {
  CAL_DATA& container = list.container;
  const std::int16_t section = list.section;
  const int n = list.n;
  char** names = list.names;
  std::unique_ptr<char[]>* pending = list.pending;
  if (name != nullptr) {
    int i = 0;
    while (names[i] != nullptr) ++i;
    if (i >= n) return CAL_ERR;
    pending[i] = caldata_detail::CopyText(name);
    names[i] = pending[i].get();
    return names[i] != nullptr ? CAL_OK : CAL_ERR;
  }

  // Seal: every name must be there and the block must fit its 16-bit count.
  // The list is empty again afterwards, whatever the outcome.
  std::size_t total = 0;
  bool complete = true;
  for (int i = 0; i < n; ++i) {
    if (names[i] == nullptr)
      complete = false;
    else
      total += std::strlen(names[i]) + 1;
  }
  std::unique_ptr<char[]> block;
  if (complete && NamesFit(static_cast<std::int64_t>(total)))
    block.reset(new (std::nothrow) char[total]);
  std::size_t pos = 0;
  for (int i = 0; i < n; ++i) {
    if (block) {
      const std::size_t len = std::strlen(names[i]) + 1;
      std::memcpy(block.get() + pos, names[i], len);
      pos += len;
    }
    pending[i].reset();
    names[i] = nullptr;
  }
  if (!block) return CAL_ERR;
  const auto l = static_cast<std::int16_t>(total);
  if (container.InitSection(section, l + 2) != CAL_OK) return CAL_ERR;
  std::uint8_t count[2];
  PutLE16(count, l);
  if (container.PutData(section, 0, count, 2) != CAL_OK) return CAL_ERR;
  return container.PutData(section, 2, block.get(), l);
}

// The reading side: loads the block on first use and points the entries
// into it.
const char* GetName(const NAME_LIST& list, std::int16_t num) {
  CAL_DATA& container = list.container;
  const std::int16_t section = list.section;
  const int n = list.n;
  char** names = list.names;
  std::unique_ptr<char[]>* pending = list.pending;
  std::unique_ptr<char[]>& buf = list.buf;
  if (num < 0 || num >= n) return nullptr;
  if (!buf) {
    // Names added for writing are no part of what the file holds.
    for (int i = 0; i < n; ++i) {
      pending[i].reset();
      names[i] = nullptr;
    }
    std::uint8_t count[2];
    if (container.GetData(section, 0, count, 2) != CAL_OK) return nullptr;
    const std::int16_t l = GetLE16(count);
    if (l < n) return nullptr;  // n names need at least n terminators
    // One byte more than the block, always NUL, so no walk can leave it.
    std::unique_ptr<char[]> block(new (std::nothrow) char[static_cast<std::size_t>(l) + 1]);
    if (!block) return nullptr;
    block[static_cast<std::size_t>(l)] = '\0';
    if (container.GetData(section, 2, block.get(), l) != CAL_OK) return nullptr;
    const char* end = block.get() + l;
    char* p = block.get();
    for (int i = 0; i < n; ++i) {
      if (p >= end) {
        for (int k = 0; k < i; ++k) names[k] = nullptr;
        return nullptr;
      }
      names[i] = p;
      p += std::strlen(p) + 1;
    }
    buf = std::move(block);
  }
  return names[num];
}

}  // namespace

DAYS_OF_WEEK::DAYS_OF_WEEK(CAL_DATA& c) : container(c), DayNames() {}

std::int16_t DAYS_OF_WEEK::PutDayOfWeek(const char* day) {
  if (buf) return CAL_ERR;
  return PutName({container, SECT_DAYS_OF_WEEK, N, DayNames, Pending, buf}, day);
}

const char* DAYS_OF_WEEK::GetDay(std::int16_t DayNum) {
  return GetName({container, SECT_DAYS_OF_WEEK, N, DayNames, Pending, buf}, DayNum);
}

MONTH_NAMES::MONTH_NAMES(CAL_DATA& c) : container(c), MonthNames() {}

std::int16_t MONTH_NAMES::PutMonthName(const char* MonthName) {
  if (buf) return CAL_ERR;
  return PutName({container, SECT_MONTH_NAMES, N, MonthNames, Pending, buf}, MonthName);
}

const char* MONTH_NAMES::GetMonthName(std::int16_t MonthNum) {
  return GetName({container, SECT_MONTH_NAMES, N, MonthNames, Pending, buf}, MonthNum);
}
