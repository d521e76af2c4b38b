/*
 * Turns bytes into Base64 text and back. The decode table is built at compile time from the
 * encoder's own alphabet, so the two directions cannot disagree. Base64Decode goes over the text
 * twice: the first pass rejects bad input and counts characters, and the second gathers bits
 * without checking again.
 */
#include "engine/codec/Base64.h"

#include <array>

#include "engine/codec/CodecError.h"

namespace wc::codec {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Characters outside the alphabet keep -1, which the decoder tests for; 'A' becomes 0 and '/'
// becomes 63.
constexpr std::array<std::int8_t, 256> MakeDecodeTable() {
  std::array<std::int8_t, 256> table{};
  for (auto& v : table) v = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return table;
}
constexpr auto kDecode = MakeDecodeTable();

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

[[noreturn]] void Reject(const std::string& why) { throw CodecError(CodecErrorKind::NotBase64, "not Base64: " + why); }

}  // namespace

std::string Base64Encode(std::span<const std::uint8_t> bytes) {
  std::string out;
  // Each group of three bytes, even a partial one, takes four characters: 4 bytes give (4 + 2) / 3
  // * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // One or two bytes are left, and the absent ones count as zero bits. The single byte 0x4D
    // gives "TQ==".
    const std::uint32_t v = (bytes[i] << 16) | (rest == 2 ? bytes[i + 1] << 8 : 0);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::vector<std::uint8_t> Base64Decode(std::string_view text) {
  // First pass: count significant characters and check where "=" may stand, so the output is sized once.
  std::size_t significant = 0;
  std::size_t padding = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (IsSpace(c)) continue;
    if (c == '=') {
      ++padding;
    } else if (kDecode[static_cast<unsigned char>(c)] < 0) {
      Reject("unexpected character at offset " + std::to_string(i));
    } else if (padding > 0) {
      Reject("data after \"=\" at offset " + std::to_string(i));
    }
    // Filling counts too, so "TQ==" has the length 4 that the check below needs.
    ++significant;
  }
  if (significant % 4 != 0) Reject("length " + std::to_string(significant) + " is not a multiple of 4");
  if (padding > 2) Reject("more than two \"=\"");

  std::vector<std::uint8_t> out;
  out.reserve(significant / 4 * 3);
  std::uint32_t acc = 0;
  int bits = 0;
  for (const char c : text) {
    if (IsSpace(c) || c == '=') continue;
    acc = (acc << 6) | static_cast<std::uint32_t>(kDecode[static_cast<unsigned char>(c)]);
    bits += 6;
    // At most one byte is ready per character. For "TQ==" the values 19 and 16 make 12 bits: 0x4D
    // goes out and four bits stay behind.
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>((acc >> bits) & 0xff));
    }
  }
  // Leftover bits of the last group are ignored, as .NET does.
  return out;
}

}  // namespace wc::codec
