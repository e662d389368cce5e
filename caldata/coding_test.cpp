#include "caldata/coding.h"

#include <gtest/gtest.h>

TEST(CodingTest, StoresLeastSignificantByteFirst) {
  std::uint8_t b[4];
  PutLE16(b, 0x1234);
  EXPECT_EQ(b[0], 0x34);
  EXPECT_EQ(b[1], 0x12);
  PutLE32(b, 0x12345678);
  EXPECT_EQ(b[0], 0x78);
  EXPECT_EQ(b[1], 0x56);
  EXPECT_EQ(b[2], 0x34);
  EXPECT_EQ(b[3], 0x12);
}

TEST(CodingTest, NegativeValuesRoundTrip) {
  std::uint8_t b[4];
  for (std::int16_t v : {std::int16_t{-1}, std::int16_t{-32768}, std::int16_t{32767}}) {
    PutLE16(b, v);
    EXPECT_EQ(GetLE16(b), v);
  }
  PutLE16(b, -2);
  EXPECT_EQ(b[0], 0xFE);
  EXPECT_EQ(b[1], 0xFF);
  for (std::int32_t v : {-1, INT32_MIN, INT32_MAX, 296}) {
    PutLE32(b, v);
    EXPECT_EQ(GetLE32(b), v);
  }
}
