/*
 * Converts between the service's loosely typed values and the game's int, float and list types
 * without throwing on malformed input. Numbers out of range are brought to a defined result before
 * any cast, and list text is cut into pieces that ParseInt32 accepts or rejects one by one.
 * JoinIntList writes the form that ParseIntList reads.
 */
#include "game/services/RemoteValueRules.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace wc {
namespace {

// White space as decimal integer parsing accepts it around the digits.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::optional<int> ParseInt32(std::string_view piece) {
  while (!piece.empty() && IsSpace(piece.front())) piece.remove_prefix(1);
  while (!piece.empty() && IsSpace(piece.back())) piece.remove_suffix(1);
  bool negative = false;
  if (!piece.empty() && (piece.front() == '+' || piece.front() == '-')) {
    negative = piece.front() == '-';
    piece.remove_prefix(1);
  }
  // Rejects an empty piece, a lone sign and a second sign, as in "+-5".
  if (piece.empty() || piece.front() < '0' || piece.front() > '9') return std::nullopt;
  // Parsed as a magnitude so that -2147483648 is accepted and 2147483648 is not.
  std::uint64_t magnitude = 0;
  auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), magnitude);
  // The whole piece must be digits: "12x" stops at the x and is rejected, and a number too large
  // for 64 bits sets ec.
  if (ec != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
  constexpr std::uint64_t kMax = std::numeric_limits<int>::max();
  if (magnitude > kMax + (negative ? 1 : 0)) return std::nullopt;
  // Negated in 64 bits, because the magnitude 2147483648 does not fit an int until it has its
  // sign.
  std::int64_t value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  return static_cast<int>(value);
}

}  // namespace

int TruncateToInt32(double value) {
  // NaN fails both comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(value);  // truncates toward zero
}

float RoundToFloat(double value) {
  constexpr double kLargest = std::numeric_limits<float>::max();
  // A cast of a double beyond the float range is undefined, so the overflow is spelt out.
  if (value > kLargest) return std::numeric_limits<float>::infinity();
  if (value < -kLargest) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

std::optional<std::vector<int>> ParseIntList(std::string_view text) {
  std::vector<int> numbers;
  std::size_t start = 0;
  // The <= gives empty text and the end of "5," one last empty piece, which is skipped. "5; x,,12"
  // yields {5, 12}; after the last piece start is size + 1 and the loop ends.
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(",;", start);
    if (end == std::string_view::npos) end = text.size();
    if (auto number = ParseInt32(text.substr(start, end - start))) numbers.push_back(*number);
    start = end + 1;
  }
  if (numbers.empty()) return std::nullopt;
  return numbers;
}

// An empty list gives empty text, which ParseIntList answers with nullopt and not with an empty
// list.
std::string JoinIntList(const std::vector<int>& list) {
  std::string text;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i) text += ',';
    text += std::to_string(list[i]);
  }
  return text;
}

}  // namespace wc
