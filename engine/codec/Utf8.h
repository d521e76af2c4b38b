#pragma once
// UTF-8 checks for texts crossing the codec: .NET decodes stored strings with replacement of bad sequences,
// and the JSON side needs valid UTF-8.
#include <string>
#include <string_view>

namespace wc::codec {

bool IsValidUtf8(std::string_view text);
// The text with every invalid sequence replaced by U+FFFD, as .NET's UTF-8 decoder reads it.
std::string SanitizeUtf8(std::string_view text);

}  // namespace wc::codec
