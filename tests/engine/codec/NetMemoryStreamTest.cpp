#include "engine/codec/NetMemoryStream.h"

#include <gtest/gtest.h>

namespace wc::codec {
namespace {

TEST(NetMemoryStream, GrowsToTheLargestOfNeededTwiceAnd256) {
  NetMemoryStream s;
  EXPECT_EQ(s.Capacity(), 0u);
  s.WriteByte(1);
  EXPECT_EQ(s.Capacity(), 256u);  // minimum
  const std::vector<std::uint8_t> block(255, 7);
  s.Write(block);
  EXPECT_EQ(s.Capacity(), 256u);  // exactly full, no growth
  s.WriteByte(2);
  EXPECT_EQ(s.Capacity(), 512u);  // twice
  const std::vector<std::uint8_t> big(4096, 9);
  s.Write(big);
  EXPECT_EQ(s.Capacity(), 257u + 4096u);  // the size needed beats twice the capacity
  s.WriteByte(3);
  EXPECT_EQ(s.Capacity(), 2u * (257u + 4096u));
  const auto buffer = s.TakeBuffer();
  ASSERT_EQ(buffer.size(), 2u * (257u + 4096u));
  EXPECT_EQ(buffer[257 + 4096], 3);
  EXPECT_EQ(buffer.back(), 0);  // unused capacity is zero
}

TEST(NetMemoryStream, EmptyWriteDoesNotGrow) {
  NetMemoryStream s;
  s.Write({});
  EXPECT_EQ(s.Capacity(), 0u);
}

}  // namespace
}  // namespace wc::codec
