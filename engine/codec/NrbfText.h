#pragma once
// Text forms for the record dump: quoted strings and primitive values.
#include <string>
#include <string_view>

#include "engine/codec/NrbfGraph.h"

namespace wc::codec::nrbf {

std::string Quoted(std::string_view text);          // JSON-style quoting
std::string FormatPrimitive(const PrimitiveValue& value);
std::string FormatFloat(float value);    // shortest text that reads back to the same float
std::string FormatDouble(double value);  // shortest text that reads back to the same double

}  // namespace wc::codec::nrbf
