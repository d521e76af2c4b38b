/*
 * Converts lists and ordered dictionaries to and from .NET's binary object streams. ElementTraits
 * ties each C++ element type to its .NET name and kind, and the concepts built on it choose
 * between the primitive and the text path at compile time. The encoders write records front to
 * back, drawing ids from one allocator as objects are first mentioned, so the order of their calls
 * decides the bytes. The decoders let ReadGraph parse the whole stream, then start at the root and
 * look members up by name. Shape mismatches end in CodecError, while an empty graph gives no
 * value.
 */
#pragma once
// The typed shapes stored as MS-NRBF graphs: .NET List<T> as std::vector<T> and Dictionary<K,V> as
// OrderedDict<K,V>, with T, K and V among
//   std::int32_t (Int32), std::int64_t (Int64), float (Single), double (Double), bool (Boolean),
//   std::string (String, never null) and NullableText = std::optional<std::string> (String that may be null).
// List<string> entries may be null in .NET, so std::vector<NullableText> is its faithful form; a
// std::vector<std::string> works too and reading a null entry into it is a WrongShape error.
//
// Encode* returns the whole stream buffer .NET's MemoryStream would hold after BinaryFormatter.Serialize of the
// collection built by adding the elements in order to a new, empty collection (trailing zero bytes included).
// Equal texts are written as one string object, as .NET does for interned strings (literals).
// Decode* accepts any stream .NET writes for the shape; nothing when the stream holds an empty graph.
#include <bit>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/codec/CodecError.h"
#include "engine/codec/NrbfReader.h"
#include "engine/codec/NrbfWriter.h"
#include "engine/codec/OrderedDict.h"

namespace wc::codec {

using NullableText = std::optional<std::string>;

// Left undefined, so an unsupported type has neither kPrimitive nor kNullable, fails the concepts
// below and is refused at compile time.
template <class T>
struct ElementTraits;

// In each specialization kTypeName is the name written to and matched in the stream, while kAlias
// serves the shape names in messages. Having kPrimitive is what puts a type on the primitive path.
template <>
struct ElementTraits<std::int32_t> {
  static constexpr std::string_view kTypeName = "System.Int32";
  static constexpr std::string_view kAlias = "int";
  static constexpr nrbf::PrimitiveType kPrimitive = nrbf::PrimitiveType::Int32;
};
template <>
struct ElementTraits<std::int64_t> {
  static constexpr std::string_view kTypeName = "System.Int64";
  static constexpr std::string_view kAlias = "long";
  static constexpr nrbf::PrimitiveType kPrimitive = nrbf::PrimitiveType::Int64;
};
template <>
struct ElementTraits<float> {
  static constexpr std::string_view kTypeName = "System.Single";
  static constexpr std::string_view kAlias = "float";
  static constexpr nrbf::PrimitiveType kPrimitive = nrbf::PrimitiveType::Single;
};
template <>
struct ElementTraits<double> {
  static constexpr std::string_view kTypeName = "System.Double";
  static constexpr std::string_view kAlias = "double";
  static constexpr nrbf::PrimitiveType kPrimitive = nrbf::PrimitiveType::Double;
};
template <>
struct ElementTraits<bool> {
  static constexpr std::string_view kTypeName = "System.Boolean";
  static constexpr std::string_view kAlias = "bool";
  static constexpr nrbf::PrimitiveType kPrimitive = nrbf::PrimitiveType::Boolean;
};
// Having kNullable marks a text type, and its value tells whether null is allowed.
template <>
struct ElementTraits<std::string> {
  static constexpr std::string_view kTypeName = "System.String";
  static constexpr std::string_view kAlias = "string";
  static constexpr bool kNullable = false;
};
// Shares the type name of std::string because .NET has one string type; the two forms read the
// same streams and differ only in how they treat null.
template <>
struct ElementTraits<NullableText> {
  static constexpr std::string_view kTypeName = "System.String";
  static constexpr std::string_view kAlias = "string";
  static constexpr bool kNullable = true;
};

template <class T>
concept PrimitiveElement = requires { ElementTraits<T>::kPrimitive; };
// Asks whether the member exists, not whether it is true, so std::string with kNullable = false
// satisfies it as well.
template <class T>
concept TextElement = requires { ElementTraits<T>::kNullable; };
template <class T>
concept Element = PrimitiveElement<T> || TextElement<T>;
// Leaves NullableText out, since a null key cannot be stored in a .NET dictionary.
template <class K>
concept KeyElement = PrimitiveElement<K> || std::is_same_v<K, std::string>;

// --- names ----------------------------------------------------------------------------------------------

std::string ListTypeName(std::string_view elementType);
std::string DictionaryTypeName(std::string_view keyType, std::string_view valueType);
std::string KeyValuePairTypeName(std::string_view keyType, std::string_view valueType);
std::string ComparerTypeName(std::string_view keyType);

// Gives names such as "List<int>" for error messages; the stream uses ListTypeName instead.
template <Element T>
std::string ListShapeName() {
  return "List<" + std::string(ElementTraits<T>::kAlias) + ">";
}
template <KeyElement K, Element V>
std::string DictShapeName() {
  return "Dictionary<" + std::string(ElementTraits<K>::kAlias) + "," + std::string(ElementTraits<V>::kAlias) + ">";
}

namespace detail {

// Integers pass through the unsigned type of the same width, so an int32 of -1 gives
// 0x00000000FFFFFFFF and not 64 set bits. Floating-point values keep their exact bit pattern, NaN
// payloads and the sign of zero included.
template <PrimitiveElement T>
std::uint64_t ToBits(T v) {
  if constexpr (std::is_same_v<T, bool>) return v ? 1 : 0;
  else if constexpr (std::is_same_v<T, float>) return std::bit_cast<std::uint32_t>(v);
  else if constexpr (std::is_same_v<T, double>) return std::bit_cast<std::uint64_t>(v);
  else return static_cast<std::uint64_t>(static_cast<std::make_unsigned_t<T>>(v));
}

// The inverse of ToBits: 32-bit types use the low half and drop the rest, and any nonzero pattern
// is true for bool.
template <PrimitiveElement T>
T FromBits(std::uint64_t bits) {
  if constexpr (std::is_same_v<T, bool>) return bits != 0;
  else if constexpr (std::is_same_v<T, float>) return std::bit_cast<float>(static_cast<std::uint32_t>(bits));
  else if constexpr (std::is_same_v<T, double>) return std::bit_cast<double>(bits);
  else return static_cast<T>(static_cast<std::make_unsigned_t<T>>(bits));
}

nrbf::MemberSpec MemberOf(std::string name, nrbf::PrimitiveType primitive);  // Primitive member
nrbf::MemberSpec TextMember(std::string name);
nrbf::MemberSpec ClassMember(std::string name, std::string className);
nrbf::MemberSpec PrimitiveArrayMember(std::string name, nrbf::PrimitiveType primitive);
nrbf::MemberSpec StringArrayMember(std::string name);

// Both text types are described as plain strings; whether a value is null shows only in the record
// written for it.
template <Element T>
nrbf::MemberSpec ValueMember(std::string name) {
  if constexpr (PrimitiveElement<T>) return MemberOf(std::move(name), ElementTraits<T>::kPrimitive);
  else return TextMember(std::move(name));
}


template <PrimitiveElement T>
void WritePrimitive(nrbf::RecordWriter& w, T v) {
  if constexpr (std::is_same_v<T, bool>) w.Boolean(v);
  else if constexpr (std::is_same_v<T, float>) w.Single(v);
  else if constexpr (std::is_same_v<T, double>) w.Double(v);
  else if constexpr (std::is_same_v<T, std::int64_t>) w.Int64(v);
  else w.Int32(v);
}

// Gives both text types one form, a pointer that is null for a null text. It points into the
// argument, so it must not outlive it.
inline const std::string* TextPointer(const std::string& s) { return &s; }
inline const std::string* TextPointer(const NullableText& s) { return s ? &*s : nullptr; }

// A string member or array entry: a string record the first time, then a reference to it.
void WriteText(nrbf::RecordWriter& w, nrbf::NrbfIdAllocator& ids, const std::string& text);

template <Element T>
void WriteMemberValue(nrbf::RecordWriter& w, nrbf::NrbfIdAllocator& ids, const T& v) {
  if constexpr (PrimitiveElement<T>) {
    WritePrimitive(w, v);
  } else if (const std::string* text = TextPointer(v)) {
    WriteText(w, ids, *text);
  } else {
    // A null member takes one null record of its own, unlike nulls in a string array, which
    // EncodeList gathers into runs.
    w.ObjectNull();
  }
}

// Callers dereference a pointer right after a check that ends here, so this must never return.
[[noreturn]] void WrongShape(const std::string& message);
// The root class record when it is the generic `base` over `args`; WrongShape naming `shape` otherwise.
const nrbf::ClassNode& RootClass(const nrbf::Graph& graph, std::string_view base,
                                 const std::vector<std::string_view>& args, const std::string& shape);
bool MatchesGeneric(std::string_view name, std::string_view base, const std::vector<std::string_view>& args);
std::int32_t Int32Member(const nrbf::ClassNode& node, std::string_view member, const std::string& shape);
// The node an object member refers to (nullptr for a null member); WrongShape for a primitive or a dangling id.
const nrbf::Node* Referenced(const nrbf::Graph& graph, const nrbf::Value& value, const std::string& what);
// A string entry: the text, or nothing for null; WrongShape for anything else.
NullableText TextValue(const nrbf::Graph& graph, const nrbf::Value& value, const std::string& what);
std::uint64_t PrimitiveBits(const nrbf::Value& value, nrbf::PrimitiveType type, const std::string& what);

// Reads a key or value of a pair. The text what names the place for error messages and has no
// effect on the result.
template <Element T>
T ElementFromValue(const nrbf::Graph& graph, const nrbf::Value& value, const std::string& what) {
  if constexpr (PrimitiveElement<T>) {
    return FromBits<T>(PrimitiveBits(value, ElementTraits<T>::kPrimitive, what));
  } else {
    NullableText text = TextValue(graph, value, what);
    if constexpr (ElementTraits<T>::kNullable) {
      return text;
    } else {
      // A std::string has no way to show null, so this fails rather than turning null into an
      // empty text.
      if (!text) WrongShape(what + " is null");
      return std::move(*text);
    }
  }
}

}  // namespace detail

// --- List<T> --------------------------------------------------------------------------------------------

template <Element T>
std::vector<std::uint8_t> EncodeList(const std::vector<T>& list) {
  using Traits = ElementTraits<T>;
  NetMemoryStream stream;
  nrbf::RecordWriter w(stream);
  nrbf::NrbfIdAllocator ids;
  // Ids are drawn for the root, then the array, then each new text in entry order. Another order
  // would change the stored bytes.
  const std::int32_t root = ids.NewObject();
  w.Header(root, -1);
  const auto size = static_cast<std::int32_t>(list.size());
  // A .NET list makes room for 4 at the first add and doubles when full, so five adds leave an
  // array of 8. The spare slots are stored too, and _size tells how many entries count.
  const std::int32_t capacity = nrbf::ListCapacityAfterAdds(list.size());
  // The values after the class record carry no names, so the writes below have to follow the order
  // of this list: _items, _size, _version.
  std::vector<nrbf::MemberSpec> members;
  if constexpr (PrimitiveElement<T>) members.push_back(detail::PrimitiveArrayMember("_items", Traits::kPrimitive));
  else members.push_back(detail::StringArrayMember("_items"));
  members.push_back(detail::MemberOf("_size", nrbf::PrimitiveType::Int32));
  members.push_back(detail::MemberOf("_version", nrbf::PrimitiveType::Int32));
  w.SystemClassWithMembersAndTypes(root, ListTypeName(Traits::kTypeName), members);
  // The array record comes later, but its id is needed now because the _items value is a reference
  // to it.
  const std::int32_t items = ids.NewObject();
  w.MemberReference(items);
  w.Int32(size);
  w.Int32(size);  // _version: one per add

  if constexpr (PrimitiveElement<T>) {
    constexpr std::size_t width = sizeof(T) == 1 ? 1 : sizeof(T);
    // Filled with zeros at full capacity, so the slots after the last element are stored as zero.
    std::vector<std::uint8_t> payload(static_cast<std::size_t>(capacity) * width, 0);
    std::size_t at = 0;
    for (const T v : list) {
      const std::uint64_t bits = detail::ToBits<T>(v);
      // Writes the lowest byte first whatever the byte order of the machine: an int32 of 258
      // becomes 2, 1, 0, 0.
      for (std::size_t b = 0; b < width; ++b) payload[at++] = static_cast<std::uint8_t>(bits >> (8 * b));
    }
    w.ArraySinglePrimitive(items, capacity, Traits::kPrimitive);
    w.ArrayPayload(payload);
  } else {
    w.ArraySingleString(items, capacity);
    // Counts nulls not yet written. They go out as one run just before the next text, or after the
    // loop when no text follows.
    std::int32_t nulls = 0;
    for (const auto& entry : list) {
      const std::string* text = detail::TextPointer(entry);
      if (text == nullptr) {
        ++nulls;
        continue;
      }
      w.NullRun(nulls);
      nulls = 0;
      detail::WriteText(w, ids, *text);
    }
    // Unused slots of a string array are null as well, so they join the trailing nulls. With the
    // entries "a" and null and a capacity of 4, the last run is 1 + (4 - 2) = 3.
    w.NullRun(nulls + (capacity - size));
  }
  w.MessageEnd();
  return stream.TakeBuffer();
}

template <Element T>
std::optional<std::vector<T>> DecodeList(std::span<const std::uint8_t> bytes, const nrbf::ReaderLimits& limits = {}) {
  using Traits = ElementTraits<T>;
  const std::string shape = ListShapeName<T>();
  const nrbf::Graph graph = nrbf::ReadGraph(bytes, limits);
  if (graph.empty) return std::nullopt;
  const nrbf::ClassNode& list =
      detail::RootClass(graph, "System.Collections.Generic.List`1", {Traits::kTypeName}, shape);
  // Only _size and _items are looked at; _version may hold anything.
  const std::int32_t size = detail::Int32Member(list, "_size", shape);
  const nrbf::Value* itemsValue = list.Member("_items");
  if (itemsValue == nullptr) detail::WrongShape(shape + " without _items");
  // Has to come before the casts to size_t below, where -1 would become a huge length.
  if (size < 0) detail::WrongShape(shape + " with negative _size");
  const nrbf::Node* items = detail::Referenced(graph, *itemsValue, shape + "._items");
  std::vector<T> out;
  // A null array is accepted only with size 0 and then reads as an empty list.
  if (items == nullptr) {
    if (size != 0) detail::WrongShape(shape + " with null _items and size " + std::to_string(size));
    return out;
  }
  if constexpr (PrimitiveElement<T>) {
    const auto* array = std::get_if<nrbf::PrimitiveArrayNode>(items);
    if (array == nullptr || array->type != Traits::kPrimitive) {
      detail::WrongShape(shape + "._items is not an array of " + std::string(Traits::kTypeName));
    }
    // The array may be longer than _size because of spare capacity, but not shorter; the loop
    // below relies on this to stay within the stored bytes.
    if (size > array->length) detail::WrongShape(shape + "._size passes the end of _items");
    const std::size_t width = static_cast<std::size_t>(nrbf::PrimitiveSize(static_cast<std::uint8_t>(Traits::kPrimitive)));
    out.reserve(static_cast<std::size_t>(size));
    for (std::int32_t i = 0; i < size; ++i) {
      // Puts the bytes together lowest first, the reverse of EncodeList: 2, 1, 0, 0 gives 2 + 1 *
      // 256 = 258.
      std::uint64_t bits = 0;
      for (std::size_t b = 0; b < width; ++b) {
        bits |= static_cast<std::uint64_t>(array->bytes[static_cast<std::size_t>(i) * width + b]) << (8 * b);
      }
      out.push_back(detail::FromBits<T>(bits));
    }
  } else {
    const auto* array = std::get_if<nrbf::ReferenceArrayNode>(items);
    if (array == nullptr || array->elementType != nrbf::BinaryType::String) {
      detail::WrongShape(shape + "._items is not an array of System.String");
    }
    if (size > array->length) detail::WrongShape(shape + "._size passes the end of _items");
    // Starts with every slot null, because the node lists only the slots that hold something, each
    // with its index. Slots not listed simply stay null.
    std::vector<NullableText> texts(static_cast<std::size_t>(size));
    for (const auto& [index, value] : array->entries) {
      // Stopping here instead of skipping relies on the entries being in rising index order; what
      // follows is spare capacity.
      if (index >= size) break;
      texts[static_cast<std::size_t>(index)] = detail::TextValue(graph, value, shape + " entry");
    }
    out.reserve(texts.size());
    // A second pass, since a slot is known to be null only after all entries have been placed.
    for (auto& text : texts) {
      if constexpr (Traits::kNullable) {
        out.push_back(std::move(text));
      } else {
        if (!text) detail::WrongShape(shape + " entry is null");
        out.push_back(std::move(*text));
      }
    }
  }
  return out;
}

// --- Dictionary<K,V> ------------------------------------------------------------------------------------

template <KeyElement K, Element V>
std::vector<std::uint8_t> EncodeDict(const OrderedDict<K, V>& dict) {
  const std::string_view keyType = ElementTraits<K>::kTypeName;
  const std::string_view valueType = ElementTraits<V>::kTypeName;
  const std::string pairType = KeyValuePairTypeName(keyType, valueType);
  const std::string comparerType = ComparerTypeName(keyType);
  NetMemoryStream stream;
  nrbf::RecordWriter w(stream);
  nrbf::NrbfIdAllocator ids;
  // As in EncodeList, the order in which ids are drawn shapes the bytes: root, comparer, pair
  // array, and then the pairs with their texts.
  const std::int32_t root = ids.NewObject();
  w.Header(root, -1);
  const auto count = static_cast<std::int32_t>(dict.size());
  std::vector<nrbf::MemberSpec> members = {
      detail::MemberOf("Version", nrbf::PrimitiveType::Int32),
      detail::ClassMember("Comparer", comparerType),
      detail::MemberOf("HashSize", nrbf::PrimitiveType::Int32),
  };
  // An empty dictionary has no KeyValuePairs member at all. The id, the reference and the array
  // record below hang on the same test, and the four have to change together.
  if (count > 0) members.push_back(detail::ClassMember("KeyValuePairs", pairType + "[]"));
  w.SystemClassWithMembersAndTypes(root, DictionaryTypeName(keyType, valueType), members);
  w.Int32(count);  // Version: one per add
  const std::int32_t comparer = ids.NewObject();
  w.MemberReference(comparer);
  // This is the size of the hash table .NET would have after these adds, not the number of pairs.
  // OrderedDict has no such table, so it is worked out from the count.
  w.Int32(nrbf::DictionaryHashSizeAfterAdds(dict.size()));
  std::int32_t pairs = 0;
  if (count > 0) {
    pairs = ids.NewObject();
    w.MemberReference(pairs);
  }
  // The comparer has no members, so its record ends without values. It precedes the pair array, as
  // its reference did above.
  w.SystemClassWithMembersAndTypes(comparer, comparerType, {});
  if (count > 0) {
    w.BinaryArraySingleOfSystemClass(pairs, count, pairType);
    // Holds the id of the first pair, or 0 before there is one, so ValueType must never give 0.
    // The first pair carries the full class description and later ones only point to it: three
    // pairs give one full record and two short ones.
    std::int32_t metadata = 0;
    for (const auto& [key, value] : dict) {
      // Pairs are value types, so their records stand directly in the array instead of being
      // announced by a reference, and their ids come from a separate call.
      const std::int32_t id = ids.ValueType();
      if (metadata == 0) {
        metadata = id;
        w.SystemClassWithMembersAndTypes(id, pairType, {detail::ValueMember<K>("key"), detail::ValueMember<V>("value")});
      } else {
        w.ClassWithId(id, metadata);
      }
      // Key before value, matching the member order given in the first pair's record.
      detail::WriteMemberValue<K>(w, ids, key);
      detail::WriteMemberValue<V>(w, ids, value);
    }
  }
  w.MessageEnd();
  return stream.TakeBuffer();
}

template <KeyElement K, Element V>
std::optional<OrderedDict<K, V>> DecodeDict(std::span<const std::uint8_t> bytes, const nrbf::ReaderLimits& limits = {}) {
  const std::string_view keyType = ElementTraits<K>::kTypeName;
  const std::string_view valueType = ElementTraits<V>::kTypeName;
  const std::string shape = DictShapeName<K, V>();
  const nrbf::Graph graph = nrbf::ReadGraph(bytes, limits);
  if (graph.empty) return std::nullopt;
  const nrbf::ClassNode& dict =
      detail::RootClass(graph, "System.Collections.Generic.Dictionary`2", {keyType, valueType}, shape);
  OrderedDict<K, V> out;
  // The pairs are all that is read; Version, Comparer and HashSize are not looked at.
  const nrbf::Value* pairsValue = dict.Member("KeyValuePairs");
  if (pairsValue == nullptr) return out;  // nothing was ever added
  const nrbf::Node* pairsNode = detail::Referenced(graph, *pairsValue, shape + ".KeyValuePairs");
  // A null member counts as an empty dictionary, just like a missing one.
  if (pairsNode == nullptr) return out;
  const auto* pairs = std::get_if<nrbf::ReferenceArrayNode>(pairsNode);
  if (pairs == nullptr) detail::WrongShape(shape + ".KeyValuePairs is not an array of pairs");
  // Null slots are left out of entries, so fewer entries than the length means that a slot is
  // null, which a pair, being a value type, cannot be.
  if (static_cast<std::int32_t>(pairs->entries.size()) != pairs->length) {
    detail::WrongShape(shape + ".KeyValuePairs holds a null pair");
  }
  for (const auto& entry : pairs->entries) {
    const nrbf::Node* pairNode = detail::Referenced(graph, entry.second, shape + " pair");
    const auto* pair = pairNode == nullptr ? nullptr : std::get_if<nrbf::ClassNode>(pairNode);
    // The type name of each pair is checked, not just that of the dictionary, before its members
    // are read.
    if (pair == nullptr ||
        !detail::MatchesGeneric(pair->name, "System.Collections.Generic.KeyValuePair`2", {keyType, valueType})) {
      detail::WrongShape(shape + " pair is not a KeyValuePair of " + std::string(keyType) + " and " + std::string(valueType));
    }
    const nrbf::Value* key = pair->Member("key");
    const nrbf::Value* value = pair->Member("value");
    if (key == nullptr || value == nullptr) detail::WrongShape(shape + " pair without key or value");
    K k = detail::ElementFromValue<K>(graph, *key, shape + " key");
    // Tested before Add so that a repeated key is reported as a Malformed stream; Add itself would
    // throw std::invalid_argument, which is not a CodecError.
    if (out.Contains(k)) {
      throw CodecError(CodecErrorKind::Malformed, shape + " holds the same key twice");
    }
    // Adding in stored order keeps that order in the result, so encoding it again writes the pairs
    // in the same sequence.
    out.Add(std::move(k), detail::ElementFromValue<V>(graph, *value, shape + " value"));
  }
  return out;
}

}  // namespace wc::codec
