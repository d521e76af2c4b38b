#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" filling), decoding as .NET's Convert.FromBase64String does:
// white space (space, tab, CR, LF) anywhere is skipped; anything else outside the alphabet, misplaced "=",
// or a length that is not a multiple of four is rejected with CodecError(NotBase64).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wc::codec {

std::string Base64Encode(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> Base64Decode(std::string_view text);

}  // namespace wc::codec
