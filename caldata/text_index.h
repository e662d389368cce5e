// Helpers shared by the readers and writers of the indexed text sections.
#ifndef CALDATA_TEXT_INDEX_H_
#define CALDATA_TEXT_INDEX_H_

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "caldata/caldata.h"

namespace caldata_detail {

// Reads the text that `ndx` points to into `pbuf`, growing it (never
// shrinking) to hold `ndx.len` bytes. Returns the text, or null when the entry
// is implausible (len below 1, negative offset), the read fails or the text's
// last byte is not its NUL; a text is never returned unterminated.
const char* ReadText(CAL_DATA& container, std::int16_t section, const TXT_NDX& ndx,
                     std::unique_ptr<char[]>& pbuf, std::int16_t& lbuf);

// Reads an index of `n` entries at section-relative `offset`. Returns null
// when it does not fit a 16-bit read or cannot be read.
std::unique_ptr<TXT_NDX[]> ReadIndex(CAL_DATA& container, std::int16_t section, std::int32_t offset,
                                     std::int32_t n);

// Writes `n` index entries at section-relative `offset`.
std::int16_t WriteIndex(CAL_DATA& container, std::int16_t section, std::int32_t offset,
                        const TXT_NDX* ndx, std::int32_t n);

// The writing side's process-wide state belongs to one build at a time:
// `owner` names the build it belongs to. Tells whether `container` is another
// build, whose state must start afresh, and makes it the owner.
inline bool StartsNewBuild(std::uint32_t& owner, const CAL_DATA& container) {
  if (owner == container.BuildNum) return false;
  owner = container.BuildNum;
  return true;
}

// Returns a fresh NUL-terminated copy of `s`, or null when out of memory.
std::unique_ptr<char[]> CopyText(const char* s);

// Appends a new cell to a process-wide pending list; null when out of memory.
template <typename CELL_T>
CELL_T* AppendCell(CELL_T*& first, CELL_T*& last, const char* txt) {
  auto c = CopyText(txt);
  if (!c) return nullptr;
  CELL_T* cell = new (std::nothrow) CELL_T{};
  if (cell == nullptr) return nullptr;
  cell->next = nullptr;
  cell->c = std::move(c);
  if (last != nullptr)
    last->next = cell;
  else
    first = cell;
  last = cell;
  return cell;
}

// Tells whether the pending list from `first` holds exactly `n` texts of
// `total` bytes, their NULs counted.
template <typename CELL_T>
bool ListMatches(const CELL_T* first, std::int32_t n, std::int32_t total) {
  std::int64_t count = 0, bytes = 0;
  for (const CELL_T* c = first; c != nullptr; c = c->next) {
    ++count;
    bytes += static_cast<std::int64_t>(std::strlen(c->c.get())) + 1;
  }
  return count == n && bytes == total;
}

// Lays the texts of the pending list from `first` back to back into `block`
// and fills `ndx`, one entry per text: its offset, `text_start` plus its place
// in the block, and its length with the NUL. `each` sees every cell first,
// in order. The block must hold all the texts, `ndx` an entry for each.
template <typename CELL_T, typename EACH>
void LayOutTexts(const CELL_T* first, std::int32_t text_start, TXT_NDX* ndx, char* block,
                 EACH each) {
  std::int32_t pos = 0;
  for (const CELL_T* cell = first; cell != nullptr; cell = cell->next, ++ndx) {
    each(*cell);
    const auto l = static_cast<std::int32_t>(std::strlen(cell->c.get()) + 1);
    ndx->offset = text_start + pos;
    ndx->len = static_cast<std::int16_t>(l);
    std::memcpy(block + pos, cell->c.get(), static_cast<std::size_t>(l));
    pos += l;
  }
}

// Releases every cell of a pending list and empties it.
template <typename CELL_T>
void FreeCells(CELL_T*& first, CELL_T*& last) {
  while (first != nullptr) {
    CELL_T* next = first->next;
    delete first;
    first = next;
  }
  last = nullptr;
}

}  // namespace caldata_detail

#endif  // CALDATA_TEXT_INDEX_H_
