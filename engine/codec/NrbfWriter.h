#pragma once
// Writes MS-NRBF records the way .NET's BinaryFormatter does, one call per field as its BinaryWriter makes
// them, into a NetMemoryStream; and numbers objects as its ObjectWriter does (NrbfIdAllocator).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/codec/NetMemoryStream.h"
#include "engine/codec/NrbfFormat.h"

namespace wc::codec::nrbf {

// One member of a class record: its name and declared type (with the primitive type or class name it needs).
struct MemberSpec {
  std::string name;
  BinaryType type;
  PrimitiveType primitive = PrimitiveType::Int32;  // for Primitive and PrimitiveArray
  std::string className;                            // for SystemClass
};

class RecordWriter {
 public:
  explicit RecordWriter(NetMemoryStream& stream) : stream_(stream) {}

  void Byte(std::uint8_t value) { stream_.WriteByte(value); }
  void Int32(std::int32_t value);
  void Int64(std::int64_t value);
  void Single(float value);
  void Double(double value);
  void Boolean(bool value);
  // A length-prefixed UTF-8 string; throws CodecError(InvalidValue) for text that is not UTF-8.
  void String(std::string_view text);
  // The payload of a primitive array, in the 4,096-byte calls .NET makes.
  void ArrayPayload(std::span<const std::uint8_t> bytes);

  void Header(std::int32_t rootId, std::int32_t headerId);
  void SystemClassWithMembersAndTypes(std::int32_t objectId, std::string_view name, const std::vector<MemberSpec>& members);
  void ClassWithId(std::int32_t objectId, std::int32_t metadataId);
  void ObjectString(std::int32_t objectId, std::string_view text);
  void MemberReference(std::int32_t idRef);
  void ObjectNull() { Byte(static_cast<std::uint8_t>(RecordType::ObjectNull)); }
  // A run of null array entries: ObjectNull, ObjectNullMultiple256 or ObjectNullMultiple by its length.
  void NullRun(std::int32_t count);
  void ArraySinglePrimitive(std::int32_t objectId, std::int32_t length, PrimitiveType type);
  void ArraySingleString(std::int32_t objectId, std::int32_t length);
  void BinaryArraySingleOfSystemClass(std::int32_t objectId, std::int32_t length, std::string_view elementClass);
  void MessageEnd() { Byte(static_cast<std::uint8_t>(RecordType::MessageEnd)); }

 private:
  void TypeInfo(const MemberSpec& member);

  NetMemoryStream& stream_;
};

// Numbers objects as .NET's ObjectWriter does. Every id request takes the next number, including a request
// for an object that already has an id (a second sight of a string), except when it asks again for the object
// asked for last; value types (struct records written inline) get the negated number. Equal texts count as
// one string object, as interned strings in .NET are.
class NrbfIdAllocator {
 public:
  std::int32_t NewObject();
  std::int32_t ValueType();
  struct StringId {
    std::int32_t id;
    bool isNew;
  };
  StringId String(const std::string& text);

 private:
  std::int32_t next_ = 1;
  std::unordered_map<std::string, std::int32_t> strings_;
  std::optional<std::string> previousString_;  // set when the object asked for last was a string
  std::int32_t previousId_ = 0;
};

// Array capacity of a .NET List<T> after `count` adds to a new list: 0, then 4, doubling.
std::int32_t ListCapacityAfterAdds(std::size_t count);
// Bucket count of a .NET Dictionary<K,V> after `count` adds to a new dictionary (0 when nothing was added).
std::int32_t DictionaryHashSizeAfterAdds(std::size_t count);

// Assembly-qualified generic argument text: "[System.Int32, mscorlib, ...]".
std::string QualifiedArgument(std::string_view typeName);

}  // namespace wc::codec::nrbf
