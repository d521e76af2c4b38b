#pragma once
// The object graph a record stream describes, as plain data: class records with their member values, strings
// and arrays, keyed by object id. Nothing the stream names is ever instantiated; the typed shapes (Shapes.h)
// read what they expect out of this graph.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "engine/codec/NrbfFormat.h"

namespace wc::codec::nrbf {

struct NullValue {};
struct ObjectRef {
  std::int32_t id;
};
struct PrimitiveValue {
  PrimitiveType type;
  std::uint64_t bits = 0;  // little-endian payload of fixed-size types, zero-extended
  std::string text;        // Decimal (its text form) and Char (UTF-8)
};
using Value = std::variant<NullValue, PrimitiveValue, ObjectRef>;

struct ClassNode {
  std::string name;
  std::optional<std::string> library;  // absent for system classes
  std::vector<std::string> memberNames;
  std::vector<Value> values;

  const Value* Member(std::string_view memberName) const;
};

struct StringNode {
  std::string text;
};

struct PrimitiveArrayNode {
  PrimitiveType type;
  std::int32_t length = 0;
  std::vector<std::uint8_t> bytes;  // length * size, little-endian
};

// An array of strings, objects or classes. Only non-null entries are stored, so a run of nulls costs nothing.
struct ReferenceArrayNode {
  BinaryType elementType;       // String for string[], Object for object[], SystemClass/Class, or an array kind
  std::string elementClassName;  // for SystemClass and Class elements
  std::int32_t length = 0;
  std::vector<std::pair<std::int32_t, Value>> entries;  // (index, value), ascending index
};

using Node = std::variant<ClassNode, StringNode, PrimitiveArrayNode, ReferenceArrayNode>;

struct Graph {
  std::int32_t rootId = 0;
  bool empty = true;  // no object record at all: the stream held an empty graph
  std::unordered_map<std::int32_t, Node> nodes;

  const Node* Find(std::int32_t id) const;
};

}  // namespace wc::codec::nrbf
