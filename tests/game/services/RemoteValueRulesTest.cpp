/*
 * Checks the conversions behind the remote settings with tables of inputs: text to integer lists
 * and back, and doubles to int and float.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "game/services/RemoteValueRules.h"

namespace wc {
namespace {

// Commas and semicolons both separate, and blanks around a piece are ignored. A piece that is not
// wholly an integer in range is dropped, never clamped: 2147483648 disappears, and so does "1 2".
TEST(ListRule, KeepsTheIntegerPiecesInOrder) {
  struct Case {
    const char* text;
    std::vector<int> expected;
  } cases[] = {
      {"3;7, 12,x,, ", {3, 7, 12}},
      {"5,10,15,20,30", {5, 10, 15, 20, 30}},
      {" +1 ;-2;\t3\n", {1, -2, 3}},
      {"7,7,7", {7, 7, 7}},
      {"2147483647,-2147483648,2147483648,-2147483649", {INT_MAX, INT_MIN}},
      {"1.5,2e3,0x10,1 2,--3,+-4,- 5,6", {6}},
      {"99999999999999999999999999,8", {8}},
  };
  for (auto& c : cases) {
    auto parsed = ParseIntList(c.text);
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(*parsed, c.expected) << c.text;
  }
}

TEST(ListRule, TextWithoutANumberGivesNothingSoTheOldListStays) {
  // The result is empty as an optional, not an empty list, which lets the caller keep its old
  // value.
  for (const char* text : {"", ",", ";;,", "x,y", " , ", "1.0", "\xff\xfe"}) EXPECT_FALSE(ParseIntList(text)) << text;
}

TEST(ListRule, JoinedListIsTheRegisteredForm) {
  EXPECT_EQ(JoinIntList({5, 10, 15, 20, 30}), "5,10,15,20,30");
  EXPECT_EQ(JoinIntList({-1}), "-1");
  EXPECT_EQ(JoinIntList({}), "");
}

// Converting an out-of-range double or NaN to int is undefined in C++, so the limits have to be
// handled before the cast.
TEST(Conversions, TruncationTowardZeroSaturatesAndNonNumbersGiveZero) {
  struct Case {
    double value;
    int expected;
  } cases[] = {{2.9, 2},       {-1.5, -1},       {0.999, 0},     {-0.5, 0},       {1e12, INT_MAX},
               {-1e12, INT_MIN}, {2147483647.9, INT_MAX}, {-2147483648.7, INT_MIN},
               {HUGE_VAL, INT_MAX}, {-HUGE_VAL, INT_MIN}, {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (auto& c : cases) EXPECT_EQ(TruncateToInt32(c.value), c.expected) << c.value;
}

TEST(Conversions, SinglePrecision) {
  EXPECT_EQ(RoundToFloat(12.5), 12.5f);
  EXPECT_EQ(RoundToFloat(0.1), 0.1f);
  EXPECT_EQ(RoundToFloat(1e300), std::numeric_limits<float>::infinity());
  EXPECT_EQ(RoundToFloat(-1e300), -std::numeric_limits<float>::infinity());
}

}  // namespace
}  // namespace wc
