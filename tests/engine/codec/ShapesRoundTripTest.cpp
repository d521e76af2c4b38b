/*
 * Encodes lists and dictionaries to bytes, decodes them again and compares the result with the
 * input, across the supported element types and their extreme values. Most tests go through the
 * two RoundTrip overloads, which report a failed decode themselves, so callers only compare. Two
 * tests stand apart: one expects the writer to refuse bad text, and the last checks OrderedDict
 * without any encoding.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

#include "engine/codec/Shapes.h"

namespace wc::codec {
namespace {

// A failed decode is recorded here, and an empty list is returned so the caller can go on to its
// comparison. The expectation is what catches a failure when the input was empty too, since the
// two lists would then be equal.
template <class T>
std::vector<T> RoundTrip(const std::vector<T>& list) {
  const auto bytes = EncodeList(list);
  auto back = DecodeList<T>(bytes);
  EXPECT_TRUE(back.has_value());
  return back.value_or(std::vector<T>{});
}

// Chosen for OrderedDict arguments, with the same fallback to an empty container when decoding
// yields nothing.
template <class K, class V>
OrderedDict<K, V> RoundTrip(const OrderedDict<K, V>& dict) {
  const auto bytes = EncodeDict(dict);
  auto back = DecodeDict<K, V>(bytes);
  EXPECT_TRUE(back.has_value());
  return back.value_or(OrderedDict<K, V>{});
}

TEST(ShapesRoundTrip, EveryListShape) {
  const std::vector<std::int32_t> ints = {0, 1, -1, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
  EXPECT_EQ(RoundTrip(ints), ints);
  const std::vector<std::int64_t> longs = {0, -1, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()};
  EXPECT_EQ(RoundTrip(longs), longs);
  // std::vector<bool> packs its elements and hands out proxies, so it has no plain bool array to
  // copy from and needs its own coverage.
  const std::vector<bool> bools = {true, false, false, true, true};
  EXPECT_EQ(RoundTrip(bools), bools);
  // A null and an empty text must stay distinct, a repeated text must come back in both places,
  // and the emoji takes four bytes in UTF-8 but a surrogate pair in UTF-16.
  const std::vector<NullableText> texts = {"a", std::nullopt, "", "a", "\xF0\x9F\x90\x9F fish", std::nullopt};
  EXPECT_EQ(RoundTrip(texts), texts);
  const std::vector<std::string> plain = {"x", "y", "x"};
  EXPECT_EQ(RoundTrip(plain), plain);
  EXPECT_EQ(RoundTrip(std::vector<std::int32_t>{}), std::vector<std::int32_t>{});
}

TEST(ShapesRoundTrip, FloatingPointKeepsEveryBit) {
  // Results are compared as bit patterns because == would take -0.0 for 0.0 and would find a NaN
  // unequal to itself. The bit_cast value is a NaN with payload bits that must survive.
  const std::vector<float> floats = {0.0f, -0.0f, std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity(), std::bit_cast<float>(0x7fc01234u), 0.1f};
  const auto f = RoundTrip(floats);
  ASSERT_EQ(f.size(), floats.size());
  for (std::size_t i = 0; i < f.size(); ++i) EXPECT_EQ(std::bit_cast<std::uint32_t>(f[i]), std::bit_cast<std::uint32_t>(floats[i]));
  // 1e-320 is subnormal and the last value is the largest finite double, so both ends of the range
  // are covered.
  const std::vector<double> doubles = {-0.0, std::bit_cast<double>(0x7ff8000000000abcull), 1e-320, 1.7976931348623157e308};
  const auto d = RoundTrip(doubles);
  ASSERT_EQ(d.size(), doubles.size());
  for (std::size_t i = 0; i < d.size(); ++i) EXPECT_EQ(std::bit_cast<std::uint64_t>(d[i]), std::bit_cast<std::uint64_t>(doubles[i]));
}

TEST(ShapesRoundTrip, LongListsCrossTheArrayChunks) {
  std::mt19937 random(7);
  std::vector<double> doubles(5000);
  for (auto& v : doubles) v = std::uniform_real_distribution<double>(-1e6, 1e6)(random);
  EXPECT_EQ(RoundTrip(doubles), doubles);
  std::vector<NullableText> texts(3000);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // Indexes 0, 7, 14 and so on keep their default value; the others cycle through at most fifty
    // texts, so repeats lie far apart in the list.
    if (i % 7 != 0) texts[i] = "t" + std::to_string(i % 50);
  }
  EXPECT_EQ(RoundTrip(texts), texts);
}

TEST(ShapesRoundTrip, EveryDictionaryShapeOfTheIssue) {
  EXPECT_EQ(RoundTrip(OrderedDict<std::string, std::int32_t>{{"b", 2}, {"a", 1}}), (OrderedDict<std::string, std::int32_t>{{"b", 2}, {"a", 1}}));
  // Texts recur across roles: "k" and "v" are each a key in one entry and a value in another, and
  // "same" is both within one entry.
  const OrderedDict<std::string, NullableText> ss = {{"k", "v"}, {"v", "k"}, {"n", std::nullopt}, {"same", "same"}};
  EXPECT_EQ(RoundTrip(ss), ss);
  const OrderedDict<std::string, float> sf = {{"x", 1.5f}, {"y", -0.25f}};
  EXPECT_EQ(RoundTrip(sf), sf);
  const OrderedDict<std::string, bool> sb = {{"on", true}, {"off", false}};
  EXPECT_EQ(RoundTrip(sb), sb);
  const OrderedDict<std::string, std::int64_t> sl = {{"big", std::numeric_limits<std::int64_t>::max()}};
  EXPECT_EQ(RoundTrip(sl), sl);
  const OrderedDict<std::int32_t, NullableText> is = {{3, "three"}, {-1, std::nullopt}};
  EXPECT_EQ(RoundTrip(is), is);
  const OrderedDict<std::int32_t, std::int32_t> ii = {{1, 2}, {3, 4}};
  EXPECT_EQ(RoundTrip(ii), ii);
  const OrderedDict<std::int32_t, bool> ib = {{1, true}};
  EXPECT_EQ(RoundTrip(ib), ib);
  const OrderedDict<std::string, std::string> plain = {{"a", "b"}};
  EXPECT_EQ(RoundTrip(plain), plain);
  EXPECT_EQ(RoundTrip(OrderedDict<std::int32_t, std::int32_t>{}).size(), 0u);
}

TEST(ShapesRoundTrip, LargeDictionaryKeepsItsOrder) {
  OrderedDict<std::string, std::int32_t> dict;
  // 37 and 1000 share no factor, so each i gives a different key and Add meets no duplicate. The
  // keys go in scrambled: i = 999 gives key963, 998 gives key926.
  for (int i = 999; i >= 0; --i) dict.Add("key" + std::to_string(i * 37 % 1000), i);
  EXPECT_EQ(RoundTrip(dict), dict);
}

TEST(ShapesRoundTrip, TextThatIsNotUtf8IsRefusedOnWrite) {
  try {
    // 0xC3 opens a two-byte sequence and '(' cannot continue it. The valid first entry shows that
    // the check reaches later elements.
    EncodeList(std::vector<std::string>{"ok", "\xC3("});
    FAIL() << "invalid UTF-8 was written";
  } catch (const CodecError& e) {
    EXPECT_EQ(e.Kind(), CodecErrorKind::InvalidValue);
  }
}

TEST(OrderedDict, KeepsInsertionOrderAcrossSetAndRemove) {
  OrderedDict<std::string, int> d;
  d.Add("c", 1);
  d.Add("a", 2);
  d.Add("b", 3);
  d.Set("a", 20);  // in place
  EXPECT_TRUE(d.Remove("c"));
  d.Set("z", 4);  // at the end
  EXPECT_EQ(d.Keys(), (std::vector<std::string>{"a", "b", "z"}));
  EXPECT_EQ(d.At("a"), 20);
  EXPECT_EQ(*d.Find("b"), 3);
  // Add refuses a key that is present, where Set overwrites its value; removing an absent key only
  // returns false.
  EXPECT_THROW(d.Add("b", 5), std::invalid_argument);
  EXPECT_FALSE(d.Remove("c"));
}

}  // namespace
}  // namespace wc::codec
