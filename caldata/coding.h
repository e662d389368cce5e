// Little-endian encoding of the data file's integers.
//
// Every integer in MERIDAX.DAT is stored least significant byte first. All
// sections encode and decode through these helpers, byte by byte, so the file
// reads the same on any host whatever its byte order or struct layout.
#ifndef CALDATA_CODING_H_
#define CALDATA_CODING_H_

#include <cstdint>

// Stores `v` in the two bytes at `dst`.
inline void PutLE16(std::uint8_t* dst, std::int16_t v) {
  const auto u = static_cast<std::uint16_t>(v);
  dst[0] = static_cast<std::uint8_t>(u & 0xFFu);
  dst[1] = static_cast<std::uint8_t>(u >> 8);
}

// Stores `v` in the four bytes at `dst`.
inline void PutLE32(std::uint8_t* dst, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  dst[0] = static_cast<std::uint8_t>(u & 0xFFu);
  dst[1] = static_cast<std::uint8_t>((u >> 8) & 0xFFu);
  dst[2] = static_cast<std::uint8_t>((u >> 16) & 0xFFu);
  dst[3] = static_cast<std::uint8_t>(u >> 24);
}

// Returns the signed 16-bit value stored in the two bytes at `src`.
inline std::int16_t GetLE16(const std::uint8_t* src) {
  const auto u = static_cast<std::uint16_t>(src[0] | (src[1] << 8));
  return static_cast<std::int16_t>(u);
}

// Returns the signed 32-bit value stored in the four bytes at `src`.
inline std::int32_t GetLE32(const std::uint8_t* src) {
  const std::uint32_t u =
      static_cast<std::uint32_t>(src[0]) | (static_cast<std::uint32_t>(src[1]) << 8) |
      (static_cast<std::uint32_t>(src[2]) << 16) | (static_cast<std::uint32_t>(src[3]) << 24);
  return static_cast<std::int32_t>(u);
}

#endif  // CALDATA_CODING_H_
