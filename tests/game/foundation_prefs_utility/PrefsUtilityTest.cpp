/*
 * Checks that lists and dictionaries saved through PrefsUtility come back from the preference
 * store, and that the stored text keeps the Base64 form BinaryFormatter data has. The fixture
 * gives each test an empty in-memory store, installed in the current Context, so nothing carries
 * over between tests. Some tests go through save and load; others put raw text under a key with
 * PlayerPrefs and then load it, which exercises the reader apart from the writer. Loading has
 * three outcomes besides a value read back: the caller's default for a missing key, a CodecError
 * for unreadable content, and an empty optional for a null graph.
 */
#include "game/foundation/PrefsUtility.h"

#include <gtest/gtest.h>

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"

namespace wc {
namespace {

using codec::CodecError;
using codec::CodecErrorKind;
using codec::NullableText;
using codec::OrderedDict;

class PrefsUtilityTest : public testing::Test {
 protected:
  void SetUp() override {
    store_ = prefs::PrefsStore::OpenInMemory();
    Context::Current().Install<prefs::PrefsStore>(store_.get());
  }
  // Runs before the fixture's members are destroyed, so the context lets go of its raw pointer
  // while the store still exists.
  void TearDown() override { Context::Current().Remove<prefs::PrefsStore>(); }

  // Owns the store; the context is handed only the bare pointer.
  std::unique_ptr<prefs::PrefsStore> store_;
};

TEST_F(PrefsUtilityTest, SavedListsAndDictionariesLoadBack) {
  // The nullopt in the middle checks that a null entry keeps its place and does not turn into
  // empty text.
  const std::vector<NullableText> names = {"Ann", std::nullopt, "Bo"};
  PrefsUtility::SaveList("names", names);
  EXPECT_EQ(PrefsUtility::LoadList<NullableText>("names", {}), names);

  const OrderedDict<std::int32_t, bool> unlocked = {{3, true}, {1, false}};
  PrefsUtility::SaveDict("unlocked", unlocked);
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // arguments.
  EXPECT_EQ((PrefsUtility::LoadDict<std::int32_t, bool>("unlocked", {})), unlocked);
}

TEST_F(PrefsUtilityTest, StoresTheBase64OfTheWholeBuffer) {
  PrefsUtility::SaveList("scores", std::vector<std::int32_t>{7});
  const std::string stored = prefs::PlayerPrefs::GetString("scores");
  EXPECT_EQ(stored, PrefsUtility::Serialize(std::vector<std::int32_t>{7}));
  // As padded Base64, 256 bytes make 86 groups of four characters, 344 in all, even for this
  // single number.
  EXPECT_EQ(codec::Base64Decode(stored).size(), 256u);  // the records and the zero bytes up to the capacity
}

TEST_F(PrefsUtilityTest, TextWrittenByDotNetLoads) {
  // BinaryFormatter output (Mono) for a Dictionary<string,int> {"a": 1, "b": 2}.
  const std::string dotNet =
      "AAEAAAD/////AQAAAAAAAAAEAQAAAOEBU3lzdGVtLkNvbGxlY3Rpb25zLkdlbmVyaWMuRGljdGlvbmFyeWAyW1tTeXN0ZW0uU3RyaW5nLCBtc2Nvcmxp"
      "YiwgVmVyc2lvbj00LjAuMC4wLCBDdWx0dXJlPW5ldXRyYWwsIFB1YmxpY0tleVRva2VuPWI3N2E1YzU2MTkzNGUwODldLFtTeXN0ZW0uSW50MzIsIG1z"
      "Y29ybGliLCBWZXJzaW9uPTQuMC4wLjAsIEN1bHR1cmU9bmV1dHJhbCwgUHVibGljS2V5VG9rZW49Yjc3YTVjNTYxOTM0ZTA4OV1dBAAAAAdWZXJzaW9u"
      "CENvbXBhcmVyCEhhc2hTaXplDUtleVZhbHVlUGFpcnMAAwADCJIBU3lzdGVtLkNvbGxlY3Rpb25zLkdlbmVyaWMuR2VuZXJpY0VxdWFsaXR5Q29tcGFy"
      "ZXJgMVtbU3lzdGVtLlN0cmluZywgbXNjb3JsaWIsIFZlcnNpb249NC4wLjAuMCwgQ3VsdHVyZT1uZXV0cmFsLCBQdWJsaWNLZXlUb2tlbj1iNzdhNWM1"
      "NjE5MzRlMDg5XV0I5QFTeXN0ZW0uQ29sbGVjdGlvbnMuR2VuZXJpYy5LZXlWYWx1ZVBhaXJgMltbU3lzdGVtLlN0cmluZywgbXNjb3JsaWIsIFZlcnNp"
      "b249NC4wLjAuMCwgQ3VsdHVyZT1uZXV0cmFsLCBQdWJsaWNLZXlUb2tlbj1iNzdhNWM1NjE5MzRlMDg5XSxbU3lzdGVtLkludDMyLCBtc2NvcmxpYiwg"
      "VmVyc2lvbj00LjAuMC4wLCBDdWx0dXJlPW5ldXRyYWwsIFB1YmxpY0tleVRva2VuPWI3N2E1YzU2MTkzNGUwODldXVtdAgAAAAkCAAAAAwAAAAkDAAAA"
      "BAIAAACSAVN5c3RlbS5Db2xsZWN0aW9ucy5HZW5lcmljLkdlbmVyaWNFcXVhbGl0eUNvbXBhcmVyYDFbW1N5c3RlbS5TdHJpbmcsIG1zY29ybGliLCBW"
      "ZXJzaW9uPTQuMC4wLjAsIEN1bHR1cmU9bmV1dHJhbCwgUHVibGljS2V5VG9rZW49Yjc3YTVjNTYxOTM0ZTA4OV1dAAAAAAcDAAAAAAEAAAACAAAAA+MB"
      "U3lzdGVtLkNvbGxlY3Rpb25zLkdlbmVyaWMuS2V5VmFsdWVQYWlyYDJbW1N5c3RlbS5TdHJpbmcsIG1zY29ybGliLCBWZXJzaW9uPTQuMC4wLjAsIEN1"
      "bHR1cmU9bmV1dHJhbCwgUHVibGljS2V5VG9rZW49Yjc3YTVjNTYxOTM0ZTA4OV0sW1N5c3RlbS5JbnQzMiwgbXNjb3JsaWIsIFZlcnNpb249NC4wLjAu"
      "MCwgQ3VsdHVyZT1uZXV0cmFsLCBQdWJsaWNLZXlUb2tlbj1iNzdhNWM1NjE5MzRlMDg5XV0E/P///+MBU3lzdGVtLkNvbGxlY3Rpb25zLkdlbmVyaWMu"
      "S2V5VmFsdWVQYWlyYDJbW1N5c3RlbS5TdHJpbmcsIG1zY29ybGliLCBWZXJzaW9uPTQuMC4wLjAsIEN1bHR1cmU9bmV1dHJhbCwgUHVibGljS2V5VG9r"
      "ZW49Yjc3YTVjNTYxOTM0ZTA4OV0sW1N5c3RlbS5JbnQzMiwgbXNjb3JsaWIsIFZlcnNpb249NC4wLjAuMCwgQ3VsdHVyZT1uZXV0cmFsLCBQdWJsaWNL"
      "ZXlUb2tlbj1iNzdhNWM1NjE5MzRlMDg5XV0CAAAAA2tleQV2YWx1ZQEACAYFAAAAAWEBAAAAAfr////8////BgcAAAABYgIAAAAL";
  prefs::PlayerPrefs::SetString("dict", dotNet);
  const OrderedDict<std::string, std::int32_t> expected = {{"a", 1}, {"b", 2}};
  EXPECT_EQ((PrefsUtility::LoadDict<std::string, std::int32_t>("dict", {})), expected);
  // Our writer gives the same records (the buffer's zero tail aside, this text has none).
  EXPECT_EQ(PrefsUtility::Serialize(expected).substr(0, dotNet.size() - 4), dotNet.substr(0, dotNet.size() - 4));
}

TEST_F(PrefsUtilityTest, SaveDictLogsTheKeys) {
  // Must exist before the saves, since it has to catch the lines they log.
  LogCapture log;
  PrefsUtility::SaveDict("d", OrderedDict<std::string, std::int32_t>{{"coins", 3}, {"say \"hi\"", 1}});
  // Keys are logged in insertion order, not sorted: 5 stays ahead of -2. Numbers appear bare,
  // while text keys are quoted and escaped.
  PrefsUtility::SaveDict("e", OrderedDict<std::int32_t, NullableText>{{5, "x"}, {-2, std::nullopt}});
  PrefsUtility::SaveDict("f", OrderedDict<bool, double>{});
  EXPECT_TRUE(log.Contains(R"(SaveDict: ["coins","say \"hi\""])"));
  EXPECT_TRUE(log.Contains("SaveDict: [5,-2]"));
  EXPECT_TRUE(log.Contains("SaveDict: []"));
}

TEST_F(PrefsUtilityTest, AMissingKeyGivesTheDefault) {
  const std::vector<double> fallback = {1.5, 2.5};
  // The load returns an optional, so this equality also fails if the result is empty.
  EXPECT_EQ(PrefsUtility::LoadList<double>("never written", fallback), fallback);
  const OrderedDict<std::string, std::string> dictFallback = {{"k", "v"}};
  EXPECT_EQ((PrefsUtility::LoadDict<std::string, std::string>("never written", dictFallback)), dictFallback);
}

TEST_F(PrefsUtilityTest, BadStoredTextIsAnErrorNotTheDefault) {
  struct Case {
    const char* name;
    std::function<void()> store;
    CodecErrorKind kind;
  };
  // Ordered by how far reading gets: a character outside the Base64 alphabet, then "AAAA", which
  // decodes to just three zero bytes, then bytes that are no valid records, then valid content of
  // the wrong type. A stored int64 list is not narrowed to int32.
  const Case cases[] = {
      {"not Base64", [] { prefs::PlayerPrefs::SetString("k", "not*base64"); }, CodecErrorKind::NotBase64},
      {"not records", [] { prefs::PlayerPrefs::SetString("k", "AAAA"); }, CodecErrorKind::Truncated},
      {"garbage", [] { prefs::PlayerPrefs::SetString("k", "SGVsbG8sIHdvcmxkIQ=="); }, CodecErrorKind::Malformed},
      {"another shape", [] { PrefsUtility::SaveList("k", std::vector<std::int64_t>{1}); }, CodecErrorKind::WrongShape},
      {"a number", [] { prefs::PlayerPrefs::SetInt("k", 5); }, CodecErrorKind::WrongShape},
  };
  for (const auto& c : cases) {
    // The cases share the key "k", so each one overwrites what the previous one left.
    c.store();
    // Starts after the store step, so the message checked below has to come from the load.
    LogCapture log;
    try {
      PrefsUtility::LoadList<std::int32_t>("k", {42});
      // Reached only when the load returns, be it with the default {42} or another value.
      ADD_FAILURE() << c.name << ": no error";
    } catch (const CodecError& e) {
      EXPECT_EQ(e.Kind(), c.kind) << c.name;
    }
    EXPECT_TRUE(log.ContainsSubstring("PrefsUtility: the text under \"k\" cannot be read")) << c.name;
  }
}

TEST_F(PrefsUtilityTest, AnEmptyGraphLoadsAsNothing) {
  // A header and an end record, no object: what .NET reads back as null.
  prefs::PlayerPrefs::SetString("k", "AAEAAAD/////AQAAAAAAAAALAAAA");
  // The key exists, so the default {1} must not stand in for the null.
  EXPECT_FALSE(PrefsUtility::LoadList<std::int32_t>("k", {1}).has_value());
  EXPECT_FALSE(PrefsUtility::Deserialize<std::vector<bool>>("AAEAAAD/////AQAAAAAAAAALAAAA").has_value());
}

}  // namespace
}  // namespace wc
