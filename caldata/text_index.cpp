#include "caldata/text_index.h"

#include <limits>

namespace caldata_detail {

const char* ReadText(CAL_DATA& container, std::int16_t section, const TXT_NDX& ndx,
                     std::unique_ptr<char[]>& pbuf, std::int16_t& lbuf) {
  if (ndx.len < 1 || ndx.offset < 0) return nullptr;
  if (ndx.len > lbuf) {
    std::unique_ptr<char[]> grown(new (std::nothrow) char[static_cast<std::size_t>(ndx.len)]);
    if (!grown) return nullptr;
    pbuf = std::move(grown);
    lbuf = ndx.len;
  }
  if (container.GetData(section, ndx.offset, pbuf.get(), ndx.len) != CAL_OK) return nullptr;
  if (pbuf[static_cast<std::size_t>(ndx.len - 1)] != '\0') return nullptr;
  return pbuf.get();
}

std::unique_ptr<TXT_NDX[]> ReadIndex(CAL_DATA& container, std::int16_t section, std::int32_t offset,
                                     std::int32_t n) {
  if (n < 0 || n > CAL_MAX_NDX_ENTRIES) return nullptr;
  const auto count = static_cast<std::size_t>(n);
  const std::size_t bytes = count * TXT_NDX::kSize;
  std::unique_ptr<std::uint8_t[]> raw(new (std::nothrow) std::uint8_t[bytes]);
  std::unique_ptr<TXT_NDX[]> ndx(new (std::nothrow) TXT_NDX[count]);
  if (!raw || !ndx) return nullptr;
  if (container.GetData(section, offset, raw.get(), static_cast<std::int16_t>(bytes)) != CAL_OK)
    return nullptr;
  for (std::size_t i = 0; i < count; ++i) ndx[i].DecodeFrom(raw.get() + i * TXT_NDX::kSize);
  return ndx;
}

std::int16_t WriteIndex(CAL_DATA& container, std::int16_t section, std::int32_t offset,
                        const TXT_NDX* ndx, std::int32_t n) {
  if (n < 0 || n > CAL_MAX_NDX_ENTRIES) return CAL_ERR;
  const auto count = static_cast<std::size_t>(n);
  std::unique_ptr<std::uint8_t[]> raw(new (std::nothrow) std::uint8_t[count * TXT_NDX::kSize]);
  if (!raw) return CAL_ERR;
  for (std::size_t i = 0; i < count; ++i) ndx[i].EncodeTo(raw.get() + i * TXT_NDX::kSize);
  return container.PutData(section, offset, raw.get(),
                           static_cast<std::int16_t>(count * TXT_NDX::kSize));
}

std::unique_ptr<char[]> CopyText(const char* s) {
  const std::size_t n = std::strlen(s) + 1;
  std::unique_ptr<char[]> c(new (std::nothrow) char[n]);
  if (c) std::memcpy(c.get(), s, n);
  return c;
}

}  // namespace caldata_detail
