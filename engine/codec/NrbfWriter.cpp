/*
 * Emits NRBF records to a stream and works out the numbers that go with them: object ids, list
 * capacities and dictionary table sizes. Each record method writes a type byte and then its fields
 * through the primitive methods, so the order of calls is the byte layout. RecordWriter takes ids
 * and counts as given; the caller gets ids from NrbfIdAllocator and must follow a class or array
 * record with the values it announces. The sizing functions replay growth step by step, since the
 * result depends on the path taken and not just on the final count.
 */
#include "engine/codec/NrbfWriter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "engine/codec/CodecError.h"
#include "engine/codec/Utf8.h"

namespace wc::codec::nrbf {

namespace {

// Shifting fixes the byte order whatever the host's own: 0x01020304 goes out as 04 03 02 01. The
// whole value is one Write, which keeps one call per field.
template <class U>
void WriteLittleEndian(NetMemoryStream& stream, U bits) {
  std::array<std::uint8_t, sizeof(U)> bytes{};
  for (std::size_t i = 0; i < sizeof(U); ++i) bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  stream.Write(bytes);
}

// .NET's BinaryWriter encodes a string into a 256-byte buffer and writes it in calls of at most that size.
constexpr std::size_t kStringChunk = 256;
// .NET's binary writer copies a primitive array into a 4,096-byte buffer and writes each fill as one call.
constexpr std::size_t kArrayChunk = 4096;

}  // namespace

void RecordWriter::Int32(std::int32_t value) { WriteLittleEndian(stream_, static_cast<std::uint32_t>(value)); }
void RecordWriter::Int64(std::int64_t value) { WriteLittleEndian(stream_, static_cast<std::uint64_t>(value)); }
void RecordWriter::Single(float value) { WriteLittleEndian(stream_, std::bit_cast<std::uint32_t>(value)); }
void RecordWriter::Double(double value) { WriteLittleEndian(stream_, std::bit_cast<std::uint64_t>(value)); }
void RecordWriter::Boolean(bool value) {
  const std::uint8_t byte = value ? 1 : 0;
  stream_.Write(std::span<const std::uint8_t>(&byte, 1));
}

void RecordWriter::String(std::string_view text) {
  // Both checks come before the first write, so rejected text leaves the stream untouched.
  if (!IsValidUtf8(text)) throw CodecError(CodecErrorKind::InvalidValue, "text is not valid UTF-8");
  if (text.size() > 0x7FFFFFFF) throw CodecError(CodecErrorKind::LimitExceeded, "text longer than 2 GiB");
  // The length prefix goes out one byte per call, 7 bits at a time.
  auto length = static_cast<std::uint32_t>(text.size());
  while (length >= 0x80) {
    // The set high bit says more length bytes follow. A length of 300 goes out as 0xAC, then 0x02.
    stream_.WriteByte(static_cast<std::uint8_t>(length | 0x80));
    length >>= 7;
  }
  stream_.WriteByte(static_cast<std::uint8_t>(length));
  const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
  // 600 bytes go out as 256, 256 and 88; empty text makes no call here and leaves just the zero
  // length byte.
  for (std::size_t offset = 0; offset < text.size(); offset += kStringChunk) {
    stream_.Write(std::span<const std::uint8_t>(data + offset, std::min(kStringChunk, text.size() - offset)));
  }
}

// Writes no length or type, so ArraySinglePrimitive must come first, and the bytes must already be
// in little-endian stream order. 10,000 bytes go out as 4,096, 4,096 and 1,808.
void RecordWriter::ArrayPayload(std::span<const std::uint8_t> bytes) {
  for (std::size_t offset = 0; offset < bytes.size(); offset += kArrayChunk) {
    stream_.Write(bytes.subspan(offset, std::min(kArrayChunk, bytes.size() - offset)));
  }
}

void RecordWriter::Header(std::int32_t rootId, std::int32_t headerId) {
  Byte(static_cast<std::uint8_t>(RecordType::SerializedStreamHeader));
  Int32(rootId);
  Int32(headerId);
  Int32(1);  // major version
  Int32(0);  // minor version
}

// Types outside these cases add no bytes, and the MemberSpec field that does not apply is ignored.
void RecordWriter::TypeInfo(const MemberSpec& member) {
  switch (member.type) {
    case BinaryType::Primitive:
    case BinaryType::PrimitiveArray: Byte(static_cast<std::uint8_t>(member.primitive)); break;
    case BinaryType::SystemClass: String(member.className); break;
    default: break;
  }
}

void RecordWriter::SystemClassWithMembersAndTypes(std::int32_t objectId, std::string_view name,
                                                  const std::vector<MemberSpec>& members) {
  Byte(static_cast<std::uint8_t>(RecordType::SystemClassWithMembersAndTypes));
  Int32(objectId);
  String(name);
  Int32(static_cast<std::int32_t>(members.size()));
  // The format groups all names, then all type bytes, then the extra type details, so these three
  // loops cannot be merged. Member values must later follow in this same order.
  for (const auto& m : members) String(m.name);
  for (const auto& m : members) Byte(static_cast<std::uint8_t>(m.type));
  for (const auto& m : members) TypeInfo(m);
}

// Reuses the member layout of an earlier class record, so metadataId must be the object id of one
// already written.
void RecordWriter::ClassWithId(std::int32_t objectId, std::int32_t metadataId) {
  Byte(static_cast<std::uint8_t>(RecordType::ClassWithId));
  Int32(objectId);
  Int32(metadataId);
}

void RecordWriter::ObjectString(std::int32_t objectId, std::string_view text) {
  Byte(static_cast<std::uint8_t>(RecordType::BinaryObjectString));
  Int32(objectId);
  String(text);
}

void RecordWriter::MemberReference(std::int32_t idRef) {
  Byte(static_cast<std::uint8_t>(RecordType::MemberReference));
  Int32(idRef);
}

void RecordWriter::NullRun(std::int32_t count) {
  if (count <= 0) return;
  if (count == 1) {
    ObjectNull();
  } else if (count < 256) {
    Byte(static_cast<std::uint8_t>(RecordType::ObjectNullMultiple256));
    Byte(static_cast<std::uint8_t>(count));
  } else {
    Byte(static_cast<std::uint8_t>(RecordType::ObjectNullMultiple));
    Int32(count);
  }
}

void RecordWriter::ArraySinglePrimitive(std::int32_t objectId, std::int32_t length, PrimitiveType type) {
  Byte(static_cast<std::uint8_t>(RecordType::ArraySinglePrimitive));
  Int32(objectId);
  Int32(length);
  Byte(static_cast<std::uint8_t>(type));
}

// Unlike a primitive array's raw payload, the entries that follow are records of their own:
// strings, references or null runs.
void RecordWriter::ArraySingleString(std::int32_t objectId, std::int32_t length) {
  Byte(static_cast<std::uint8_t>(RecordType::ArraySingleString));
  Int32(objectId);
  Int32(length);
}

void RecordWriter::BinaryArraySingleOfSystemClass(std::int32_t objectId, std::int32_t length,
                                                  std::string_view elementClass) {
  Byte(static_cast<std::uint8_t>(RecordType::BinaryArray));
  Int32(objectId);
  Byte(static_cast<std::uint8_t>(BinaryArrayType::Single));
  // With rank one, exactly one length follows, and the Single kind carries no lower bounds.
  Int32(1);  // rank
  Int32(length);
  Byte(static_cast<std::uint8_t>(BinaryType::SystemClass));
  String(elementClass);
}

std::int32_t NrbfIdAllocator::NewObject() {
  // Forgetting the last string means that asking for the same text after this object uses up a
  // number again.
  previousString_.reset();
  previousId_ = next_;
  return next_++;
}

// Shares the counter but leaves the remembered string alone, so a string asked for just before and
// just after a struct still counts as an immediate repeat.
std::int32_t NrbfIdAllocator::ValueType() { return -(next_++); }

// On a new allocator, "a" gets 1 and "b" gets 2. Asking for "a" again returns 1 with isNew false
// but still uses up 3, so the next object is 4. Asking for "a" twice in a row uses up nothing.
NrbfIdAllocator::StringId NrbfIdAllocator::String(const std::string& text) {
  if (previousString_ && *previousString_ == text) return {previousId_, false};
  const std::int32_t number = next_++;
  // try_emplace keeps the id from the first sight and drops the new number if the text is known.
  auto [it, inserted] = strings_.try_emplace(text, number);
  previousString_ = text;
  previousId_ = it->second;
  return {it->second, inserted};
}

std::int32_t ListCapacityAfterAdds(std::size_t count) {
  constexpr std::size_t kMaxArrayLength = 0x7FEFFFFF;
  if (count > kMaxArrayLength) throw CodecError(CodecErrorKind::LimitExceeded, "list longer than .NET allows");
  std::size_t capacity = 0;
  // For 9 adds the capacity goes 4, 8, 16. The check above bounds count by the same limit as the
  // clamp, so the loop ends and the result fits 32 bits.
  while (capacity < count) {
    std::size_t grown = capacity == 0 ? 4 : capacity * 2;
    if (grown > kMaxArrayLength) grown = kMaxArrayLength;
    capacity = std::max(grown, capacity + 1);
  }
  return static_cast<std::int32_t>(capacity);
}

namespace {

// Must stay in ascending order, because GetPrime returns the first entry that is large enough.
constexpr std::int32_t kPrimes[] = {
    3,       7,       11,      17,      23,      29,      37,      47,      59,      71,      89,      107,
    131,     163,     197,     239,     293,     353,     431,     521,     631,     761,     919,     1103,
    1327,    1597,    1931,    2333,    2801,    3371,    4049,    4861,    5839,    7013,    8419,    10103,
    12143,   14591,   17519,   21023,   25229,   30293,   36353,   43627,   52361,   62851,   75431,   90523,
    108631,  130363,  156437,  187751,  225307,  270371,  324449,  389357,  467237,  560689,  672827,  807403,
    968897,  1162687, 1395263, 1674319, 2009191, 2411033, 2893249, 3471899, 4166287, 4999559, 5999471, 7199369};

bool IsPrime(std::int64_t n) {
  if (n < 2) return false;
  if (n % 2 == 0) return n == 2;
  // Trial division by odd numbers up to the square root; 64-bit arithmetic keeps d * d from
  // overflowing for the 31-bit candidates used here.
  for (std::int64_t d = 3; d * d <= n; d += 2) {
    if (n % d == 0) return false;
  }
  return true;
}

// The smallest table prime at least `min`, past the table the next prime whose predecessor 101 does not divide
// (the hash multiplier .NET avoids).
std::int64_t GetPrime(std::int64_t min) {
  for (const auto p : kPrimes) {
    if (p >= min) return p;
  }
  // Setting the low bit makes the first candidate odd, and steps of two then skip the even
  // numbers.
  for (std::int64_t i = min | 1; i < 0x7FFFFFFF; i += 2) {
    if (IsPrime(i) && (i - 1) % 101 != 0) return i;
  }
  return min;
}

std::int64_t ExpandPrime(std::int64_t oldSize) {
  constexpr std::int64_t kMaxPrimeArrayLength = 0x7FEFFFFD;
  // Doubled in 64 bits so that the comparison with the limit sees the true value. From 3 the sizes
  // run 7, 17, 37.
  const std::int64_t newSize = 2 * oldSize;
  if (newSize > kMaxPrimeArrayLength && kMaxPrimeArrayLength > oldSize) return kMaxPrimeArrayLength;
  return GetPrime(newSize);
}

}  // namespace

std::int32_t DictionaryHashSizeAfterAdds(std::size_t count) {
  if (count == 0) return 0;
  std::int64_t size = GetPrime(0);
  // The table grows only when an add finds it full: 3 entries fit size 3, and a fourth gives 7.
  // Replaying matters, since 18 entries end at 37, while the smallest table prime that fits is 23.
  while (static_cast<std::int64_t>(count) > size) {
    const std::int64_t grown = ExpandPrime(size);
    if (grown <= size) throw CodecError(CodecErrorKind::LimitExceeded, "dictionary larger than .NET allows");
    size = grown;
  }
  return static_cast<std::int32_t>(size);
}

// The brackets keep the commas of the assembly name inside one generic argument.
std::string QualifiedArgument(std::string_view typeName) {
  std::string out = "[";
  out += typeName;
  out += ", ";
  out += kMscorlib;
  out += "]";
  return out;
}

}  // namespace wc::codec::nrbf
