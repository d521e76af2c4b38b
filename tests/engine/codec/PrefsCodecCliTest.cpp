/*
 * Runs the codec command in process, with string streams in place of the console, and checks its
 * exit code, printed text and error text. Round trips pass the text that encode prints straight
 * into decode or dump, closing newline included, so the readers must accept the writer's output as
 * it stands. The table of bad inputs shares the same helper, and no state passes from one test to
 * the next.
 */
#include "engine/codec/PrefsCodecCli.h"

#include <gtest/gtest.h>

#include <sstream>

namespace wc::codec {
namespace {

struct Result {
  int code;
  std::string out;
  std::string err;
};

// Output is returned with its closing newline, so tests can count lines and compare the whole
// text.
Result RunCli(const std::vector<std::string>& args, const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out, err;
  const int code = RunPrefsCodecCommand(args, in, out, err);
  return {code, out.str(), err.str()};
}

TEST(PrefsCodecCli, EncodesAndDecodesOnOneLine) {
  const Result encoded = RunCli({"encode", "--type", "Dictionary<string, float>"}, R"([["a", 0.1], ["b", "NaN"]])");
  ASSERT_EQ(encoded.code, 0) << encoded.err;
  ASSERT_EQ(std::count(encoded.out.begin(), encoded.out.end(), '\n'), 1);
  // The type is now joined by '=' and has no space after the comma; both spellings must select the
  // same shape.
  const Result decoded = RunCli({"decode", "--type=Dictionary<string,float>"}, encoded.out);
  ASSERT_EQ(decoded.code, 0) << decoded.err;
  // The float must print as 0.1, not as the digits it has when widened to double
  // (0.10000000149...). JSON has no NaN number, so NaN travels as a string.
  EXPECT_EQ(decoded.out, "[[\"a\",0.1],[\"b\",\"NaN\"]]\n");

  const Result list = RunCli({"decode", "--type", "List<string>"}, RunCli({"encode", "--type", "List<string>"}, R"(["x", null, "é"])").out);
  EXPECT_EQ(list.out, "[\"x\",null,\"é\"]\n");
}

TEST(PrefsCodecCli, DumpPrintsOneRecordPerLine) {
  const Result encoded = RunCli({"encode", "--type", "List<int>"}, "[7, 8]");
  const Result dump = RunCli({"dump"}, encoded.out);
  ASSERT_EQ(dump.code, 0) << dump.err;
  // The list is written with its whole backing array: two items in a capacity of 4 give values 7,
  // 8 and two unused zeros, and _size = 2 marks where the real items end.
  EXPECT_EQ(dump.out,
            "SerializedStreamHeader root=1 header=-1 version=1.0\n"
            "SystemClassWithMembersAndTypes id=1 name=\"System.Collections.Generic.List`1[[System.Int32, mscorlib, "
            "Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089]]\" members=[_items: PrimitiveArray Int32, "
            "_size: Primitive Int32, _version: Primitive Int32]\n"
            "  MemberReference id=2\n"
            "  _size = 2\n"
            "  _version = 2\n"
            "ArraySinglePrimitive id=2 length=4 type=Int32 values=[7, 8, 0, 0]\n"
            "MessageEnd\n");
}

TEST(PrefsCodecCli, ErrorsAreOneLineAndExitCodeTwo) {
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string errorPart;
  };
  // An empty errorPart marks a row that must succeed. The numeric rows sit outside their types:
  // 4294967296 is 2^32, and 1e300 is far above the largest float, about 3.4e38.
  const Case cases[] = {
      {{}, "", "usage"},
      {{"frobnicate"}, "", "unknown command"},
      {{"encode"}, "[]", "needs --type"},
      {{"encode", "--type", "List<char>"}, "[]", "unknown element type"},
      {{"encode", "--type", "Set<int>"}, "[]", "unknown type"},
      {{"encode", "--type", "List<int>"}, "[1,", "not JSON"},
      {{"encode", "--type", "List<int>"}, "[1.5]", "not an integer"},
      {{"encode", "--type", "List<int>"}, "[4294967296]", "out of range"},
      {{"encode", "--type", "List<float>"}, "[1e300]", "out of range"},
      {{"encode", "--type", "Dictionary<int,int>"}, "[[1,2],[1,3]]", "repeats a key"},
      {{"encode", "--type", "Dictionary<int,int>"}, "[[1]]", "[key, value]"},
      {{"encode", "--type", "List<string>"}, "[\"\xC3(\"]", "not JSON"},
      {{"decode", "--type", "List<int>"}, "not base64!", "not Base64"},
      {{"decode", "--type", "List<long>"}, "AAEAAAD/////AQAAAAAAAAALAAAA", ""},
      {{"decode", "--type", "List<int>"}, "AAEAAAD/////", "ends early"},
      {{"dump"}, "CwAAAA==", "header"},
  };
  for (const auto& c : cases) {
    const Result r = RunCli(c.args, c.input);
    if (c.errorPart.empty()) {
      EXPECT_EQ(r.code, 0) << c.input;
      EXPECT_EQ(r.out, "null\n");  // an empty graph
      continue;
    }
    EXPECT_EQ(r.code, 2) << c.input;
    EXPECT_NE(r.err.find(c.errorPart), std::string::npos) << r.err;
    // Exactly one newline, so a message may neither span lines nor lack its line end.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

}  // namespace
}  // namespace wc::codec
