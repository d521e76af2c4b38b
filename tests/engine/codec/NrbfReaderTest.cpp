// Streams built byte by byte: forms .NET may write that our writer does not, and hostile inputs.
#include <gtest/gtest.h>

#include <functional>

#include "engine/codec/Shapes.h"

namespace wc::codec {
namespace {

using nrbf::RecordType;

// Builds a stream by appending; each call returns the builder, so a chain reads in stream order.
// Nothing is checked, which lets the tests write lengths, ids and references that do not fit
// together.
struct Bytes {
  std::vector<std::uint8_t> v;
  Bytes& U8(int x) {
    v.push_back(static_cast<std::uint8_t>(x));
    return *this;
  }
  Bytes& Rec(RecordType t) { return U8(static_cast<int>(t)); }
  // Lowest byte first, as the format stores integers: -20 becomes EC FF FF FF. The cast to
  // unsigned keeps the shifts free of sign bits.
  Bytes& I32(std::int32_t x) {
    for (int i = 0; i < 4; ++i) U8(static_cast<int>((static_cast<std::uint32_t>(x) >> (8 * i)) & 0xff));
    return *this;
  }
  // The length comes first, seven bits to a byte with the lowest first, and the high bit set while
  // more follow. A length of 200 is written as C8 01. It counts bytes, not characters.
  Bytes& Str(std::string_view s) {
    std::size_t n = s.size();
    while (n >= 0x80) {
      U8(static_cast<int>((n & 0x7f) | 0x80));
      n >>= 7;
    }
    U8(static_cast<int>(n));
    v.insert(v.end(), s.begin(), s.end());
    return *this;
  }
  // After the root object's id come the header id and the major and minor version, here 1 and 0. A
  // root of 0 stands for an empty graph.
  Bytes& Header(std::int32_t root = 1) { return Rec(RecordType::SerializedStreamHeader).I32(root).I32(-1).I32(1).I32(0); }
  Bytes& End() { return Rec(RecordType::MessageEnd); }
};

const std::string kListInt = ListTypeName("System.Int32");

// A List<int> class record (typed, system class) whose _items refers to object 2, size 2.
Bytes& ListIntRecord(Bytes& b, std::int32_t size = 2) {
  b.Rec(RecordType::SystemClassWithMembersAndTypes).I32(1).Str(kListInt).I32(3).Str("_items").Str("_size").Str("_version");
  // One kind for each member in the order of the names, 7 for a primitive array and 0 for a
  // primitive, then the element type of each, 8 being Int32.
  b.U8(7).U8(0).U8(0).U8(8).U8(8).U8(8);
  // The values follow in the same order. Object 2 is not written yet: the caller appends it, or
  // leaves the reference dangling on purpose.
  return b.Rec(RecordType::MemberReference).I32(2).I32(size).I32(5);
}

// The count is taken from the values, so the array itself is consistent; a wrong size has to come
// from the list record.
Bytes& IntArray(Bytes& b, std::int32_t id, std::vector<std::int32_t> values) {
  b.Rec(RecordType::ArraySinglePrimitive).I32(id).I32(static_cast<std::int32_t>(values.size())).U8(8);
  for (const auto x : values) b.I32(x);
  return b;
}

// Turns the error thrown by a decode into a value that can be compared. Exceptions of other types
// pass through and fail the test.
CodecErrorKind KindOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const CodecError& e) {
    return e.Kind();
  }
  ADD_FAILURE() << "no error";
  // Only there to return something after the failure is recorded; no test here expects this kind.
  return CodecErrorKind::InvalidValue;
}

TEST(NrbfReader, AcceptsLibraryRecordsUntypedMembersBinaryArraysAndTrailingBytes) {
  // A class with a library record, members without types (values as MemberPrimitiveTyped), _items as a
  // BinaryArray, stale slots after the size, and bytes after the end record.
  Bytes b;
  b.Header().Rec(RecordType::BinaryLibrary).I32(7).Str("mscorlib, Version=2.0.0.0");
  // The members come in another order than in ListIntRecord, so they must be matched by name. The
  // 7 at the end refers to the library record above.
  b.Rec(RecordType::ClassWithMembers).I32(1).Str(kListInt).I32(3).Str("_version").Str("_items").Str("_size").I32(7);
  // Without types in the class record, each primitive carries its own: 8 for Int32, then the
  // value.
  b.Rec(RecordType::MemberPrimitiveTyped).U8(8).I32(9);
  b.Rec(RecordType::MemberReference).I32(2);
  b.Rec(RecordType::MemberPrimitiveTyped).U8(8).I32(2);
  // Object 2 as a one-dimensional array of three Int32. The list's size is 2, so 99 is a leftover
  // slot and must not appear in the result.
  b.Rec(RecordType::BinaryArray).I32(2).U8(0).I32(1).I32(3).U8(0).U8(8).I32(10).I32(-20).I32(99);
  b.End().U8(0xde).U8(0xad).U8(0x01);
  EXPECT_EQ(DecodeList<std::int32_t>(b.v), (std::vector<std::int32_t>{10, -20}));
}

TEST(NrbfReader, AcceptsStringReferencesAndNullRunsInAnyForm) {
  Bytes b;
  b.Header();
  b.Rec(RecordType::SystemClassWithMembersAndTypes).I32(1).Str(ListTypeName("System.String")).I32(3);
  // The 6 marks a string array, which needs no further type information, so only the two Int32
  // members add an 8.
  b.Str("_items").Str("_size").Str("_version").U8(6).U8(0).U8(0).U8(8).U8(8);
  // Size 6 while the array has 8 slots: the run of two nulls at the end fills the array but lies
  // past the list's end.
  b.Rec(RecordType::MemberReference).I32(2).I32(6).I32(6);
  b.Rec(RecordType::ArraySingleString).I32(2).I32(8);
  b.Rec(RecordType::BinaryObjectString).I32(3).Str("a");
  // One record fills two slots, so the reference to object 3 lands in the fourth and repeats "a"
  // there.
  b.Rec(RecordType::ObjectNullMultiple).I32(2);
  b.Rec(RecordType::MemberReference).I32(3);
  b.Rec(RecordType::ObjectNull);
  // FF is never valid in UTF-8; it decodes to the replacement character U+FFFD, the bytes EF BF
  // BD, instead of failing.
  b.Rec(RecordType::BinaryObjectString).I32(4).Str("bad \xff byte");
  b.Rec(RecordType::ObjectNullMultiple256).U8(2);
  b.End();
  const auto list = DecodeList<NullableText>(b.v);
  ASSERT_TRUE(list);
  EXPECT_EQ(*list, (std::vector<NullableText>{"a", std::nullopt, std::nullopt, "a", std::nullopt, "bad \xEF\xBF\xBD byte"}));
}

TEST(NrbfReader, AnEmptyGraphGivesNothing) {
  Bytes b;
  // Root 0 and no objects is a valid stream, so the result is an empty optional rather than an
  // error or an empty list.
  b.Header(0).End();
  EXPECT_FALSE(DecodeList<std::int32_t>(b.v).has_value());
  // The extra parentheses keep the macro from splitting its argument at the comma between the
  // template arguments.
  EXPECT_FALSE((DecodeDict<std::string, std::int32_t>(b.v).has_value()));
}

TEST(NrbfReader, EveryTruncationIsAnError) {
  const auto full = EncodeDict(OrderedDict<std::string, NullableText>{{"a", "x"}, {"b", std::nullopt}, {"c", "x"}});
  std::size_t end = full.size();
  while (full[end - 1] == 0) --end;  // the records end with the end record (11)
  // Runs from no bytes at all to everything but the end record, so a stream that lacks only its
  // last record must be refused too.
  for (std::size_t n = 0; n < end; ++n) {
    const std::span<const std::uint8_t> prefix(full.data(), n);
    EXPECT_EQ(KindOf([&] { DecodeDict<std::string, NullableText>(prefix); }), CodecErrorKind::Truncated) << n;
  }
}

TEST(NrbfReader, HostileStreamsAreRejected) {
  // Each build starts from an empty stream, and the error must be of exactly the given kind, not
  // just any failure.
  struct Case {
    const char* name;
    std::function<void(Bytes&)> build;
    CodecErrorKind kind;
  };
  // The kinds tell apart where reading stops. An array claiming 0x7fffffff Int32 values is refused
  // by its size, while one of 1 << 20 Int64 values is within the limit and fails for lack of
  // bytes. Likewise the string prefix FF FF FF FF 07 is a valid length of 0x7fffffff, but a sixth
  // prefix byte is malformed.
  const Case cases[] = {
      {"empty", [](Bytes&) {}, CodecErrorKind::Truncated},
      {"no header", [](Bytes& b) { b.End(); }, CodecErrorKind::Malformed},
      {"unknown version", [](Bytes& b) { b.Rec(RecordType::SerializedStreamHeader).I32(1).I32(-1).I32(2).I32(0).End(); },
       CodecErrorKind::Malformed},
      {"unknown record", [](Bytes& b) { b.Header().U8(0x63); }, CodecErrorKind::Malformed},
      {"huge primitive array", [](Bytes& b) { b.Header().Rec(RecordType::ArraySinglePrimitive).I32(1).I32(0x7fffffff).U8(8); },
       CodecErrorKind::LimitExceeded},
      {"long array with few bytes", [](Bytes& b) { b.Header().Rec(RecordType::ArraySinglePrimitive).I32(1).I32(1 << 20).U8(9).I32(1); },
       CodecErrorKind::Truncated},
      {"negative length", [](Bytes& b) { b.Header().Rec(RecordType::ArraySingleString).I32(1).I32(-1); }, CodecErrorKind::Malformed},
      {"huge string", [](Bytes& b) { b.Header().Rec(RecordType::BinaryObjectString).I32(1).U8(0xff).U8(0xff).U8(0xff).U8(0xff).U8(0x07); },
       CodecErrorKind::Truncated},
      {"string length prefix too long",
       [](Bytes& b) { b.Header().Rec(RecordType::BinaryObjectString).I32(1).U8(0xff).U8(0xff).U8(0xff).U8(0xff).U8(0xff).U8(1); },
       CodecErrorKind::Malformed},
      {"huge member count", [](Bytes& b) { b.Header().Rec(RecordType::SystemClassWithMembers).I32(1).Str("X").I32(0x7ffffff0); },
       CodecErrorKind::Truncated},
      {"null run past the end",
       [](Bytes& b) { b.Header().Rec(RecordType::ArraySingleString).I32(1).I32(3).Rec(RecordType::ObjectNullMultiple).I32(0x7fffffff); },
       CodecErrorKind::Malformed},
      {"null run of zero", [](Bytes& b) { b.Header().Rec(RecordType::ArraySingleObject).I32(1).I32(3).Rec(RecordType::ObjectNullMultiple256).U8(0); },
       CodecErrorKind::Malformed},
      {"null run as a member",
       [](Bytes& b) { b.Header().Rec(RecordType::SystemClassWithMembers).I32(1).Str("X").I32(1).Str("m").Rec(RecordType::ObjectNullMultiple256).U8(2); },
       CodecErrorKind::Malformed},
      {"end inside an array", [](Bytes& b) { b.Header().Rec(RecordType::ArraySingleObject).I32(1).I32(2).End(); }, CodecErrorKind::Malformed},
      {"deep nesting",
       [](Bytes& b) {
         b.Header();
         // Each array's single element is the next array. The data stops after 200 levels, so the
         // depth limit must strike before the reader gets there, or the error would be Truncated.
         for (int i = 0; i < 200; ++i) b.Rec(RecordType::ArraySingleObject).I32(i + 1).I32(1);
       },
       CodecErrorKind::LimitExceeded},
      {"duplicate id", [](Bytes& b) { b.Header().Rec(RecordType::BinaryObjectString).I32(1).Str("a").Rec(RecordType::BinaryObjectString).I32(1).Str("b").End(); },
       CodecErrorKind::Malformed},
      {"unknown metadata", [](Bytes& b) { b.Header().Rec(RecordType::ClassWithId).I32(1).I32(5).End(); }, CodecErrorKind::Malformed},
      {"unknown library", [](Bytes& b) { b.Header().Rec(RecordType::ClassWithMembers).I32(1).Str(kListInt).I32(0).I32(3).End(); },
       CodecErrorKind::Malformed},
      {"reference at top level", [](Bytes& b) { b.Header().Rec(RecordType::MemberReference).I32(1).End(); }, CodecErrorKind::Malformed},
      {"missing root", [](Bytes& b) { b.Header(5).Rec(RecordType::BinaryObjectString).I32(1).Str("a").End(); }, CodecErrorKind::Malformed},
      {"dangling _items", [](Bytes& b) { ListIntRecord(b.Header()).End(); }, CodecErrorKind::Malformed},
      {"size past the array", [](Bytes& b) { IntArray(ListIntRecord(b.Header(), 4), 2, {1, 2}).End(); }, CodecErrorKind::WrongShape},
      {"items of another type",
       [](Bytes& b) { ListIntRecord(b.Header()).Rec(RecordType::ArraySinglePrimitive).I32(2).I32(2).U8(9).I32(0).I32(0).I32(0).I32(0).End(); },
       CodecErrorKind::WrongShape},
      {"items is a string", [](Bytes& b) { ListIntRecord(b.Header()).Rec(RecordType::BinaryObjectString).I32(2).Str("no").End(); },
       CodecErrorKind::WrongShape},
      {"root is a string", [](Bytes& b) { b.Header().Rec(RecordType::BinaryObjectString).I32(1).Str("a").End(); }, CodecErrorKind::WrongShape},
      {"remoting call", [](Bytes& b) { b.Header().Rec(RecordType::MethodCall); }, CodecErrorKind::Malformed},
  };
  for (const auto& c : cases) {
    Bytes b;
    c.build(b);
    // All cases are decoded as a list of Int32. The WrongShape ones have readable records that do
    // not make up such a list.
    EXPECT_EQ(KindOf([&] { DecodeList<std::int32_t>(b.v); }), c.kind) << c.name;
  }
}

TEST(NrbfReader, AGraphOfAnotherShapeIsAnError) {
  const auto ints = EncodeList(std::vector<std::int32_t>{1, 2});
  // Int32 values are not widened to Int64: the element type must match exactly.
  EXPECT_EQ(KindOf([&] { DecodeList<std::int64_t>(ints); }), CodecErrorKind::WrongShape);
  EXPECT_EQ(KindOf([&] { DecodeList<NullableText>(ints); }), CodecErrorKind::WrongShape);
  EXPECT_EQ(KindOf([&] { DecodeDict<std::string, std::int32_t>(ints); }), CodecErrorKind::WrongShape);
  const auto dict = EncodeDict(OrderedDict<std::string, std::int32_t>{{"a", 1}});
  EXPECT_EQ(KindOf([&] { DecodeDict<std::string, std::int64_t>(dict); }), CodecErrorKind::WrongShape);
  EXPECT_EQ(KindOf([&] { DecodeDict<std::int32_t, std::int32_t>(dict); }), CodecErrorKind::WrongShape);
  EXPECT_EQ(KindOf([&] { DecodeList<std::int32_t>(dict); }), CodecErrorKind::WrongShape);
  const auto withNull = EncodeList(std::vector<NullableText>{"a", std::nullopt});
  // The same stream suits NullableText, but std::string has no way to hold null, so the null is an
  // error and not an empty string.
  EXPECT_EQ(KindOf([&] { DecodeList<std::string>(withNull); }), CodecErrorKind::WrongShape);
}

TEST(NrbfReader, ADictionaryWithTheSameKeyTwiceIsAnError) {
  auto bytes = EncodeDict(OrderedDict<std::string, std::int32_t>{{"a", 1}, {"b", 2}});
  // Turn the second key's string record "b" into "a".
  for (std::size_t i = 0; i + 6 < bytes.size(); ++i) {
    // A string record is the byte 6, four bytes of id, the length and then the text, so the length
    // sits at i + 5 and the letter at i + 6. Swapping one letter keeps every length right and
    // leaves the repeated key as the only fault.
    if (bytes[i] == 6 && bytes[i + 5] == 1 && bytes[i + 6] == 'b') bytes[i + 6] = 'a';
  }
  EXPECT_EQ(KindOf([&] { DecodeDict<std::string, std::int32_t>(bytes); }), CodecErrorKind::Malformed);
}

}  // namespace
}  // namespace wc::codec
