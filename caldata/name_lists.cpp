#include <cstring>
#include <limits>
#include <new>

#include "caldata/caldata.h"
#include "caldata/coding.h"
#include "caldata/text_index.h"

namespace caldata_detail {

namespace {

// Releases the private copies held by the entries of an unloaded list.
void ReleasePending(char** names, int n) {
  for (int i = 0; i < n; ++i) {
    delete[] names[i];
    names[i] = nullptr;
  }
}

}  // namespace

std::int16_t PutName(CAL_DATA& container, std::int16_t section, char** names, int n,
                     const char* name) {
  if (name != nullptr) {
    int i = 0;
    while (names[i] != nullptr) ++i;
    if (i >= n) return CAL_ERR;
    names[i] = CopyText(name).release();
    return names[i] != nullptr ? CAL_OK : CAL_ERR;
  }

  // Seal: every name must be there and the block must fit its 16-bit count.
  std::size_t total = 0;
  bool complete = true;
  for (int i = 0; i < n; ++i) {
    if (names[i] == nullptr)
      complete = false;
    else
      total += std::strlen(names[i]) + 1;
  }
  if (!complete || total > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max())) {
    ReleasePending(names, n);
    return CAL_ERR;
  }
  std::unique_ptr<char[]> block(new (std::nothrow) char[total]);
  if (!block) {
    ReleasePending(names, n);
    return CAL_ERR;
  }
  std::size_t pos = 0;
  for (int i = 0; i < n; ++i) {
    const std::size_t len = std::strlen(names[i]) + 1;
    std::memcpy(block.get() + pos, names[i], len);
    pos += len;
    delete[] names[i];
    names[i] = nullptr;
  }
  const auto l = static_cast<std::int16_t>(total);
  if (container.InitSection(section, l + 2) != CAL_OK) return CAL_ERR;
  std::uint8_t count[2];
  PutLE16(count, l);
  if (container.PutData(section, 0, count, 2) != CAL_OK) return CAL_ERR;
  return container.PutData(section, 2, block.get(), l);
}

const char* GetName(CAL_DATA& container, std::int16_t section, std::unique_ptr<char[]>& buf,
                    char** names, int n, std::int16_t num) {
  if (num < 0 || num >= n) return nullptr;
  if (!buf) {
    ReleasePending(names, n);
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

void FreeNames(const std::unique_ptr<char[]>& buf, char** names, int n) {
  if (!buf) ReleasePending(names, n);
}

}  // namespace caldata_detail

DAYS_OF_WEEK::DAYS_OF_WEEK(CAL_DATA& c) : container(c), DayNames() {}
DAYS_OF_WEEK::~DAYS_OF_WEEK() { caldata_detail::FreeNames(buf, DayNames, N); }

std::int16_t DAYS_OF_WEEK::PutDayOfWeek(const char* day) {
  if (buf) return CAL_ERR;
  return caldata_detail::PutName(container, SECT_DAYS_OF_WEEK, DayNames, N, day);
}

const char* DAYS_OF_WEEK::GetDay(std::int16_t DayNum) {
  return caldata_detail::GetName(container, SECT_DAYS_OF_WEEK, buf, DayNames, N, DayNum);
}

MONTH_NAMES::MONTH_NAMES(CAL_DATA& c) : container(c), MonthNames() {}
MONTH_NAMES::~MONTH_NAMES() { caldata_detail::FreeNames(buf, MonthNames, N); }

std::int16_t MONTH_NAMES::PutMonthName(const char* MonthName) {
  if (buf) return CAL_ERR;
  return caldata_detail::PutName(container, SECT_MONTH_NAMES, MonthNames, N, MonthName);
}

const char* MONTH_NAMES::GetMonthName(std::int16_t MonthNum) {
  return caldata_detail::GetName(container, SECT_MONTH_NAMES, buf, MonthNames, N, MonthNum);
}
