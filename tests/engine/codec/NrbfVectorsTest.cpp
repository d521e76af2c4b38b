// Checks the codec against vectors made with a real BinaryFormatter (tools/nrbf-vectors, Mono's mscorlib).
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/codec/Base64.h"
#include "engine/codec/NrbfWriter.h"
#include "engine/codec/PrefsCodecCli.h"

namespace wc::codec {
namespace {

using nlohmann::json;

const json& Fixture() {
  static const json fixture = [] {
    std::ifstream in(std::string(WC_NRBF_FIXTURES) + "/vectors.json");
    return json::parse(in);
  }();
  return fixture;
}

struct CliResult {
  int code;
  std::string out;
  std::string err;
};

CliResult RunCli(const std::vector<std::string>& args, const std::string& input) {
  std::istringstream in(input);
  std::ostringstream out, err;
  const int code = RunPrefsCodecCommand(args, in, out, err);
  std::string text = out.str();
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return {code, text, err.str()};
}

class VectorTest : public testing::TestWithParam<std::string> {
 protected:
  const json& Vector() const {
    for (const auto& v : Fixture()["vectors"]) {
      if (v["name"] == GetParam()) return v;
    }
    throw std::runtime_error("no vector " + GetParam());
  }
};

TEST_P(VectorTest, ReadsTheValueDotNetWrote) {
  const json& v = Vector();
  const std::string type = v["type"];
  const CliResult decoded = RunCli({"decode", "--type", type}, v["base64"]);
  ASSERT_EQ(decoded.code, 0) << decoded.err;
  // Compare through our own writer: the two encodings agree exactly when the values do (float texts differ
  // between C#'s "R" and our shortest form, the values do not).
  const CliResult ours = RunCli({"encode", "--type", type}, decoded.out);
  const CliResult expected = RunCli({"encode", "--type", type}, v["value"].dump());
  ASSERT_EQ(expected.code, 0) << expected.err;
  EXPECT_EQ(ours.out, expected.out) << "decoded " << decoded.out << "\nexpected " << v["value"].dump();
}

using ExactVectorTest = VectorTest;

TEST_P(ExactVectorTest, WritesTheBytesDotNetWrites) {
  const json& v = Vector();
  const CliResult encoded = RunCli({"encode", "--type", v["type"]}, v["value"].dump());
  ASSERT_EQ(encoded.code, 0) << encoded.err;
  const auto ours = Base64Decode(encoded.out);
  const auto theirs = Base64Decode(v["base64"].get<std::string>());
  ASSERT_EQ(ours.size(), theirs.size()) << "buffer capacity differs";
  for (std::size_t i = 0; i < ours.size(); ++i) {
    ASSERT_EQ(ours[i], theirs[i]) << "first difference at byte " << i;
  }
  EXPECT_EQ(encoded.out, v["base64"].get<std::string>());
}

// Every vector reads; the "exact" ones are also what our writer must produce (the others are forms .NET writes
// for collections made differently: with a capacity, after removals, with distinct equal strings).
std::vector<std::string> VectorNames(bool exactOnly) {
  std::vector<std::string> names;
  for (const auto& v : Fixture()["vectors"]) {
    if (!exactOnly || v["exact"].get<bool>()) names.push_back(v["name"]);
  }
  return names;
}

std::string ParamName(const testing::TestParamInfo<std::string>& info) { return info.param; }

INSTANTIATE_TEST_SUITE_P(DotNet, VectorTest, testing::ValuesIn(VectorNames(false)), ParamName);
INSTANTIATE_TEST_SUITE_P(DotNet, ExactVectorTest, testing::ValuesIn(VectorNames(true)), ParamName);

TEST(GrowthTables, ListCapacityFollowsTheRuntime) {
  const json& table = Fixture()["listCapacityAfterAdds"];
  ASSERT_FALSE(table.empty());
  for (std::size_t i = 0; i < table.size(); ++i) {
    const std::size_t from = table[i][0];
    const std::size_t to = i + 1 < table.size() ? table[i + 1][0].get<std::size_t>() - 1 : from + 100;
    for (const std::size_t n : {from, to}) EXPECT_EQ(nrbf::ListCapacityAfterAdds(n), table[i][1].get<int>()) << n;
  }
}

TEST(GrowthTables, DictionaryHashSizeFollowsTheRuntime) {
  const json& table = Fixture()["dictionaryHashSizeAfterAdds"];
  ASSERT_FALSE(table.empty());
  for (std::size_t i = 0; i < table.size(); ++i) {
    const std::size_t from = table[i][0];
    const std::size_t to = i + 1 < table.size() ? table[i + 1][0].get<std::size_t>() - 1 : from;
    for (const std::size_t n : {from, to}) EXPECT_EQ(nrbf::DictionaryHashSizeAfterAdds(n), table[i][1].get<int>()) << n;
  }
  // Past the fixture's table: sizes read from Mono's HashHelpers.ExpandPrime, starting at 324449.
  const std::int32_t beyond[] = {672827, 1395263, 2893249, 5999471, 11998949, 23997907, 47995853};
  std::size_t count = 324449;
  for (const std::int32_t size : beyond) {
    EXPECT_EQ(nrbf::DictionaryHashSizeAfterAdds(count + 1), size);
    count = static_cast<std::size_t>(size);
  }
}

}  // namespace
}  // namespace wc::codec
