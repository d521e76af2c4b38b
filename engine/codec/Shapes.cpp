/*
 * Supplies the parts of the shape codec that do not depend on the element type: the .NET type
 * names, the member descriptions for class records, and the checks that hold a decoded graph
 * against an expected shape. The checks build on one another, as TextValue goes through Referenced
 * and Int32Member through PrimitiveBits, and they throw CodecError at the first mismatch.
 * WriteText relies on the caller's id allocator, so one allocator has to serve a whole stream.
 */
#include "engine/codec/Shapes.h"

namespace wc::codec {

using nrbf::QualifiedArgument;

// The `1 is .NET's count of type parameters; the closed argument follows in its own brackets
// inside the outer pair.
std::string ListTypeName(std::string_view elementType) {
  return "System.Collections.Generic.List`1[" + QualifiedArgument(elementType) + "]";
}

std::string DictionaryTypeName(std::string_view keyType, std::string_view valueType) {
  return "System.Collections.Generic.Dictionary`2[" + QualifiedArgument(keyType) + "," + QualifiedArgument(valueType) + "]";
}

std::string KeyValuePairTypeName(std::string_view keyType, std::string_view valueType) {
  return "System.Collections.Generic.KeyValuePair`2[" + QualifiedArgument(keyType) + "," +
         QualifiedArgument(valueType) + "]";
}

// EqualityComparer<K>.Default for every key type of these shapes (they all implement IEquatable<K>).
std::string ComparerTypeName(std::string_view keyType) {
  return "System.Collections.Generic.GenericEqualityComparer`1[" + QualifiedArgument(keyType) + "]";
}

namespace detail {

// MemberSpec is filled by position: name, binary type, primitive type, class name. The helpers
// here leave the parts their binary type does not use empty.
nrbf::MemberSpec MemberOf(std::string name, nrbf::PrimitiveType primitive) {
  return {std::move(name), nrbf::BinaryType::Primitive, primitive, {}};
}
nrbf::MemberSpec TextMember(std::string name) { return {std::move(name), nrbf::BinaryType::String, {}, {}}; }
nrbf::MemberSpec ClassMember(std::string name, std::string className) {
  return {std::move(name), nrbf::BinaryType::SystemClass, {}, std::move(className)};
}
nrbf::MemberSpec PrimitiveArrayMember(std::string name, nrbf::PrimitiveType primitive) {
  return {std::move(name), nrbf::BinaryType::PrimitiveArray, primitive, {}};
}
nrbf::MemberSpec StringArrayMember(std::string name) { return {std::move(name), nrbf::BinaryType::StringArray, {}, {}}; }

void WriteText(nrbf::RecordWriter& w, nrbf::NrbfIdAllocator& ids, const std::string& text) {
  // For the texts "a", "b", "a" the third call finds the id of the first, so only a reference to
  // it is written.
  const auto id = ids.String(text);
  if (id.isNew) {
    w.ObjectString(id.id, text);
  } else {
    w.MemberReference(id.id);
  }
}

void WrongShape(const std::string& message) { throw CodecError(CodecErrorKind::WrongShape, message); }

namespace {

// Shortens the view only, so the result still points into the caller's characters.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Splits "[[A, asm],[B, asm]]" into the type names "A" and "B"; nothing when the text is not of that form.
std::optional<std::vector<std::string_view>> GenericArguments(std::string_view s) {
  if (s.size() < 2 || s.front() != '[' || s.back() != ']') return std::nullopt;
  s = s.substr(1, s.size() - 2);
  std::vector<std::string_view> args;
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] != '[') return std::nullopt;
    // Counts brackets to find the one closing this argument, since an argument that is itself
    // generic has brackets inside.
    int depth = 0;
    std::size_t end = i;
    for (; end < s.size(); ++end) {
      if (s[end] == '[') ++depth;
      if (s[end] == ']' && --depth == 0) break;
    }
    if (end >= s.size()) return std::nullopt;
    const std::string_view inner = s.substr(i + 1, end - i - 1);
    // The type name ends at the first comma outside brackets; the assembly part after it is not checked,
    // so any runtime's spelling of mscorlib reads.
    int nested = 0;
    // Stays at the full length when there is no assembly part. For "A, asm" the comma is found at
    // 1 and the name is "A".
    std::size_t comma = inner.size();
    for (std::size_t k = 0; k < inner.size(); ++k) {
      if (inner[k] == '[') ++nested;
      if (inner[k] == ']') --nested;
      if (inner[k] == ',' && nested == 0) {
        comma = k;
        break;
      }
    }
    args.push_back(Trim(inner.substr(0, comma)));
    i = end + 1;
    if (i < s.size()) {
      if (s[i] != ',') return std::nullopt;
      ++i;
    }
  }
  return args;
}

}  // namespace

bool MatchesGeneric(std::string_view name, std::string_view base, const std::vector<std::string_view>& args) {
  // The prefix test also ensures that the second substr starts within name; it would throw for a
  // start past the end. What follows the base must begin with a bracket, so "List`1" does not
  // match a longer name such as "List`10".
  if (name.substr(0, base.size()) != base) return false;
  const auto found = GenericArguments(name.substr(base.size()));
  return found && *found == args;
}

// The result refers to a node of the graph, so the caller has to keep the graph alive while using
// it.
const nrbf::ClassNode& RootClass(const nrbf::Graph& graph, std::string_view base,
                                 const std::vector<std::string_view>& args, const std::string& shape) {
  const nrbf::Node* root = graph.Find(graph.rootId);
  const auto* cls = root == nullptr ? nullptr : std::get_if<nrbf::ClassNode>(root);
  if (cls == nullptr) {
    const char* what = root == nullptr                                     ? "nothing"
                       : std::holds_alternative<nrbf::StringNode>(*root) ? "a string"
                                                                         : "an array";
    WrongShape(std::string("the stored graph is ") + what + ", not " + shape);
  }
  if (!MatchesGeneric(cls->name, base, args)) WrongShape("the stored graph is " + cls->name + ", not " + shape);
  return *cls;
}

std::uint64_t PrimitiveBits(const nrbf::Value& value, nrbf::PrimitiveType type, const std::string& what) {
  const auto* p = std::get_if<nrbf::PrimitiveValue>(&value);
  // The type has to match exactly: an Int64 is not narrowed to a wanted Int32, even when its value
  // would fit.
  if (p == nullptr || p->type != type) {
    WrongShape(what + " is not a " + std::string(nrbf::PrimitiveTypeName(static_cast<std::uint8_t>(type))));
  }
  return p->bits;
}

std::int32_t Int32Member(const nrbf::ClassNode& node, std::string_view member, const std::string& shape) {
  const nrbf::Value* v = node.Member(member);
  if (v == nullptr) WrongShape(shape + " without " + std::string(member));
  // The cast keeps the low 32 bits, so stored bits 0xFFFFFFFF come back as -1.
  return static_cast<std::int32_t>(PrimitiveBits(*v, nrbf::PrimitiveType::Int32, shape + "." + std::string(member)));
}

const nrbf::Node* Referenced(const nrbf::Graph& graph, const nrbf::Value& value, const std::string& what) {
  if (std::holds_alternative<nrbf::NullValue>(value)) return nullptr;
  const auto* ref = std::get_if<nrbf::ObjectRef>(&value);
  if (ref == nullptr) WrongShape(what + " is a primitive value, not an object");
  const nrbf::Node* node = graph.Find(ref->id);
  // A dangling id is Malformed rather than WrongShape, because the stream contradicts itself
  // whatever shape was asked for.
  if (node == nullptr) {
    throw CodecError(CodecErrorKind::Malformed, what + " refers to object " + std::to_string(ref->id) + ", which is not in the stream");
  }
  return node;
}

NullableText TextValue(const nrbf::Graph& graph, const nrbf::Value& value, const std::string& what) {
  const nrbf::Node* node = Referenced(graph, value, what);
  // Null gives nothing, which stays distinct from a present but empty string.
  if (node == nullptr) return std::nullopt;
  const auto* text = std::get_if<nrbf::StringNode>(node);
  if (text == nullptr) WrongShape(what + " is not a string");
  return text->text;
}

}  // namespace detail
}  // namespace wc::codec
