/*
 * Checks the text conversions behind remote configuration: a JSON document to entries and back, a
 * Retry-After header to a point in time, a stored text to a number or truth value, and a typed
 * default to text. The tests call the functions and temporary ConfigValue objects directly, with
 * no service or network, so they share no state and can run in any order. Retry times are measured
 * from a fixed now, which keeps the results independent of the real clock.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "sdk/remote_config/RemoteConfigDocument.h"
#include "sdk/remote_config/RemoteConfigService.h"

namespace wc::sdk {
namespace {

using namespace std::chrono;

TEST(RemoteConfigDocument, ValuesOfEveryJsonKindBecomeText) {
  std::string error, skipped;
  auto entries = ParseRemoteConfigDocument(
      R"({"entries": {"A": "3;7", "B": 2.5, "C": true, "D": {"x": 1}, "E": [1], "F": null}, "other": 1})", error,
      &skipped);
  ASSERT_TRUE(entries) << error;
  EXPECT_EQ(*entries, (ConfigEntries{{"A", "3;7"}, {"B", "2.5"}, {"C", "true"}}));
  // Objects, arrays and null are left out one by one and listed in document order; they do not
  // make the whole document fail.
  EXPECT_EQ(skipped, "D, E, F");
}

TEST(RemoteConfigDocument, TextsThatAreNotDocumentsAreRefusedWithAReason) {
  // Besides plain non-JSON this covers a wrong root, entries of the wrong type or absent, a byte
  // that UTF-8 never uses, and a document cut off before its closing braces.
  for (const char* text : {"", "<html>busy</html>", "[1,2]", R"({"entries": "x"})", R"({"values": {}})",
                           "{\"entries\": {\"A\": \"\xff\"}}", R"({"entries": {"A": "1")"}) {
    std::string error;
    EXPECT_FALSE(ParseRemoteConfigDocument(text, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST(RemoteConfigDocument, WrittenDocumentReadsBack) {
  ConfigEntries entries{{"IsB", "true"}, {"Note", "quote \" and \\ and \n"}};
  std::string error;
  EXPECT_EQ(ParseRemoteConfigDocument(WriteRemoteConfigDocument(entries), error), entries);
}

TEST(RetryAfter, DelaySecondsDatesAndGarbage) {
  auto now = system_clock::time_point(seconds(2'000'000'000));
  EXPECT_EQ(ParseRetryAfter("120", now), now + seconds(120));
  EXPECT_EQ(ParseRetryAfter(" 0 ", now), now);
  // A hostile delay is cut to a day instead of overflowing the clock.
  EXPECT_EQ(ParseRetryAfter("99999999999999999999999", now), now + hours(24));
  // 2033-05-18T03:33:20Z is 2000000000 s after the epoch.
  EXPECT_EQ(ParseRetryAfter("Wed, 18 May 2033 04:33:20 GMT", now), now + hours(1));
  EXPECT_EQ(ParseRetryAfter("Wed, 18 May 2044 04:33:20 GMT", now), now + hours(24));
  // Far years do not fit the clock's nanoseconds; a date already over means no wait.
  EXPECT_EQ(ParseRetryAfter("Fri, 31 Dec 9999 23:59:59 GMT", now), now + hours(24));
  EXPECT_EQ(ParseRetryAfter("Mon, 01 Jan 0001 00:00:00 GMT", now), now);
  EXPECT_EQ(ParseRetryAfter("Wed, 21 Oct 2015 07:28:00 GMT", now), now);
  // Garbage gives no value, while "0" or a past date gives now, so a caller can tell an unreadable
  // header from one that asks for no wait.
  for (const char* bad : {"", "soon", "-5", "12s", "Wed, 99 May 2033 04:33:20 GMT"}) {
    EXPECT_FALSE(ParseRetryAfter(bad, now)) << bad;
  }
}

TEST(ConfigValue, ReadsAsDouble) {
  struct Case {
    const char* text;
    double expected;
  } cases[] = {{"2.9", 2.9},    {" 12.5 ", 12.5}, {"-1.5", -1.5}, {"+4", 4},  {"3", 3},
               {"", 0},         {"abc", 0},       {"12abc", 0},   {"1,5", 0}, {"1e400", HUGE_VAL},
               {"-1e400", -HUGE_VAL}, {"1e-400", 0}};
  // The number must fill the whole text apart from surrounding spaces, so "12abc" is 0 and not 12.
  // Overflow gives infinity and underflow gives 0.
  for (auto& c : cases) EXPECT_EQ(ConfigValue(c.text, ValueSource::Remote).DoubleValue(), c.expected) << c.text;
  EXPECT_TRUE(std::isnan(ConfigValue("nan", ValueSource::Remote).DoubleValue()));
}

TEST(ConfigValue, ReadsAsBoolean) {
  for (const char* yes : {"true", "True", "TRUE", "1", "t", "yes", "Y", "on", " true "}) {
    EXPECT_TRUE(ConfigValue(yes, ValueSource::Remote).BooleanValue()) << yes;
  }
  // Whole words count, not first letters or nonzero numbers: "truth" and "2" are both false.
  for (const char* no : {"false", "0", "", "no", "off", "2", "truth", "maybe"}) {
    EXPECT_FALSE(ConfigValue(no, ValueSource::Remote).BooleanValue()) << no;
  }
}

TEST(ConfigDefault, TextForms) {
  EXPECT_EQ(ConfigDefaultText(std::int64_t{3}), "3");
  EXPECT_EQ(ConfigDefaultText(30.0), "30");
  EXPECT_EQ(ConfigDefaultText(12.5), "12.5");
  EXPECT_EQ(ConfigDefaultText(false), "false");
  EXPECT_EQ(ConfigDefaultText(std::string("5,10")), "5,10");
}

}  // namespace
}  // namespace wc::sdk
