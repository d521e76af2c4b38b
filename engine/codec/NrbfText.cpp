/*
 * Turns decoded primitive values and strings into dump text. FormatPrimitive switches on the type
 * tag and reinterprets the raw bits to match, passing floating-point patterns to FormatFloat or
 * FormatDouble and characters to Quoted. No state is kept between calls.
 */
#include "engine/codec/NrbfText.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace wc::codec::nrbf {

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, bytes of 0x80 and up are negative; without this cast they would test
    // below 0x20 and multi-byte UTF-8 would be escaped.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string FormatFloat(float value) {
  // NaN and infinities go first because to_chars would spell them "nan" and "inf".
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

std::string FormatDouble(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  // to_chars writes no terminator, so the text ends at r.ptr.
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

std::string FormatPrimitive(const PrimitiveValue& v) {
  switch (v.type) {
    case PrimitiveType::Boolean: return v.bits != 0 ? "true" : "false";
    case PrimitiveType::Byte:
    case PrimitiveType::UInt16:
    case PrimitiveType::UInt32:
    case PrimitiveType::UInt64: return std::to_string(v.bits);
    // Narrowing drops the upper bits before the sign is read: 0xFF prints as -1.
    case PrimitiveType::SByte: return std::to_string(static_cast<std::int8_t>(v.bits));
    case PrimitiveType::Int16: return std::to_string(static_cast<std::int16_t>(v.bits));
    case PrimitiveType::Int32: return std::to_string(static_cast<std::int32_t>(v.bits));
    case PrimitiveType::Int64:
    case PrimitiveType::TimeSpan:
    case PrimitiveType::DateTime: return std::to_string(static_cast<std::int64_t>(v.bits));
    // The low 32 bits hold the float's pattern, so 0x3F800000 prints as 1.
    case PrimitiveType::Single: return FormatFloat(std::bit_cast<float>(static_cast<std::uint32_t>(v.bits)));
    case PrimitiveType::Double: return FormatDouble(std::bit_cast<double>(v.bits));
    case PrimitiveType::Char: return Quoted(v.text);
    case PrimitiveType::Decimal: return v.text;
    default: return "?";
  }
}

}  // namespace wc::codec::nrbf
