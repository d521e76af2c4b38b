#include "engine/codec/Base64.h"

#include <gtest/gtest.h>

#include "engine/codec/CodecError.h"

namespace wc::codec {
namespace {

std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(Base64, EncodesTheRfc4648Vectors) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"}};
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(Base64Encode(Bytes(plain)), encoded);
    EXPECT_EQ(Base64Decode(encoded), Bytes(plain));
  }
}

TEST(Base64, RoundTripsEveryByteValueAndUsesPlusAndSlash) {
  std::vector<std::uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
  const std::string text = Base64Encode(all);
  EXPECT_NE(text.find('+'), std::string::npos);
  EXPECT_NE(text.find('/'), std::string::npos);
  EXPECT_EQ(Base64Decode(text), all);
}

TEST(Base64, SkipsWhiteSpaceAnywhereAsDotNetDoes) {
  EXPECT_EQ(Base64Decode(" Zm9v\r\nYmE=\t"), Bytes("fooba"));
  EXPECT_EQ(Base64Decode("Zg= ="), Bytes("f"));
  EXPECT_EQ(Base64Decode(""), Bytes(""));
}

TEST(Base64, RejectsEverythingElse) {
  const char* bad[] = {
      "Zm9v!",     // outside the alphabet
      "Zm9-",      // URL-safe alphabet is not accepted
      "Zm9_",      //
      "Zm9",       // length not a multiple of four
      "Zg=",       // short filling
      "Z===",      // three "="
      "Zg==Zg==",  // data after the filling
      "Zm=v",      // "=" inside a group
      "====",      //
      "Zm9v\v",    // vertical tab is not white space for .NET
  };
  for (const char* text : bad) {
    try {
      Base64Decode(text);
      ADD_FAILURE() << "accepted " << text;
    } catch (const CodecError& e) {
      EXPECT_EQ(e.Kind(), CodecErrorKind::NotBase64) << text;
    }
  }
}

}  // namespace
}  // namespace wc::codec
