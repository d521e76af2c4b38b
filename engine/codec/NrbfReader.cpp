/*
 * Parses a .NET binary record stream into a Graph of plain nodes keyed by object id, in one
 * forward pass. ReadGraph hands the bytes to a Parser, whose Run reads the header and then
 * top-level records up to the end record. ReadRecord picks the handler by type byte; ReadClass and
 * ReadArray call it back for members and elements, so nesting in the stream becomes recursion
 * here, bounded by Enter. Library names and class layouts are kept by id for the records that
 * refer back to them.
 */
#include "engine/codec/NrbfReader.h"

#include <charconv>
#include <cstring>
#include <memory>

#include "engine/codec/CodecError.h"
#include "engine/codec/NrbfText.h"
#include "engine/codec/Utf8.h"

namespace wc::codec::nrbf {

// Returns the first member of that name, or null when there is none. A member that is present but
// null gives a pointer to a NullValue instead, so callers can tell the two apart.
const Value* ClassNode::Member(std::string_view memberName) const {
  for (std::size_t i = 0; i < memberNames.size() && i < values.size(); ++i) {
    if (memberNames[i] == memberName) return &values[i];
  }
  return nullptr;
}

// References are not checked against the nodes while parsing, so whoever follows an ObjectRef has
// to expect null here. The pointer is into the graph and lasts no longer than it.
const Node* Graph::Find(std::int32_t id) const {
  const auto it = nodes.find(id);
  return it == nodes.end() ? nullptr : &it->second;
}

namespace {

// What a typed class record says about one member. The primitive field counts for Primitive and
// PrimitiveArray, className for SystemClass and Class; for other kinds both keep their defaults.
struct MemberType {
  BinaryType type = BinaryType::Object;
  PrimitiveType primitive = PrimitiveType::Int32;
  std::string className;
};

// The layout of a class, without values. Objects that repeat a class share one through
// ClassWithId, so it is held as const once it is stored.
struct ClassInfo {
  std::string name;
  std::optional<std::string> library;
  std::vector<std::string> memberNames;
  std::optional<std::vector<MemberType>> memberTypes;  // absent for the records without types
};

// Where a record is being read, which decides what may stand there: references, nulls and typed
// primitives need an enclosing object or array, null runs need an array, and the end record needs
// the top level.
enum class Context { TopLevel, Member, ArrayElement };

// What one record yields to the code that asked for it. A nullRun of 0 means that value is a
// single entry.
struct ReadResult {
  Value value = NullValue{};
  std::int32_t nullRun = 0;  // ObjectNullMultiple(256): this many null entries
  bool end = false;          // MessageEnd
};

bool IsFixedSizePrimitive(std::uint8_t type) { return PrimitiveSize(type) > 0; }

// Char and Decimal take a varying number of bytes, so they can be single values but not elements
// of the arrays that are copied in one piece.
bool IsValuePrimitive(std::uint8_t type) {
  return IsFixedSizePrimitive(type) || type == static_cast<std::uint8_t>(PrimitiveType::Char) ||
         type == static_cast<std::uint8_t>(PrimitiveType::Decimal);
}

// Good for one parse, since Run moves the graph out. It views the bytes and refers to the listener
// without owning either, so both must outlive it.
class Parser {
 public:
  Parser(std::span<const std::uint8_t> bytes, const ReaderLimits& limits, const RecordListener& listener)
      : data_(bytes), limits_(limits), listener_(listener) {}

  Graph Run() {
    ReadHeader();
    for (;;) {
      // The returned value is dropped because ReadRecord has already put the object into graph_.
      const ReadResult r = ReadRecord(Context::TopLevel);
      if (r.end) break;
    }
    graph_.empty = graph_.nodes.empty();
    // The root can be checked no earlier, as its record may come anywhere before the end. An empty
    // graph passes whatever root id the header gave.
    if (!graph_.empty && graph_.Find(graph_.rootId) == nullptr) {
      Fail(CodecErrorKind::Malformed, "the root object " + std::to_string(graph_.rootId) + " is not in the stream");
    }
    return std::move(graph_);
  }

 private:
  // The offset given is where the latest record or inline primitive began, not pos_, which may
  // already be well past it.
  [[noreturn]] void Fail(CodecErrorKind kind, const std::string& what) const {
    throw CodecError(kind, what + " (at byte " + std::to_string(recordStart_) + ")");
  }

  std::size_t Remaining() const { return data_.size() - pos_; }

  // Comes before every read of data_. Comparing with what remains, rather than adding n to pos_,
  // means that a huge n cannot wrap around.
  void Need(std::size_t n) {
    if (n > Remaining()) {
      throw CodecError(CodecErrorKind::Truncated,
                       "the stream ends early: " + std::to_string(n) + " more bytes needed at byte " +
                           std::to_string(pos_) + " of " + std::to_string(data_.size()));
    }
  }

  std::uint8_t U8() {
    Need(1);
    return data_[pos_++];
  }

  // Puts the first byte lowest and leaves the unread high bytes zero: 02 01 00 00 gives 258.
  std::uint64_t LittleEndian(int size) {
    Need(static_cast<std::size_t>(size));
    std::uint64_t v = 0;
    for (int i = 0; i < size; ++i) v |= static_cast<std::uint64_t>(data_[pos_ + i]) << (8 * i);
    pos_ += static_cast<std::size_t>(size);
    return v;
  }

  std::int32_t I32() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(LittleEndian(4))); }

  // The length comes in groups of seven bits, lowest first, and a set high bit says that another
  // byte follows: AC 02 is 44 + 2 * 128 = 300.
  std::string LengthPrefixedString() {
    std::uint32_t length = 0;
    for (int shift = 0;; shift += 7) {
      if (shift > 28) Fail(CodecErrorKind::Malformed, "string length prefix longer than five bytes");
      const std::uint8_t b = U8();
      // The fifth byte can add just bits 28 to 30. The mask refuses anything higher, along with
      // the flag for a sixth byte.
      if (shift == 28 && (b & 0xF8) != 0) Fail(CodecErrorKind::Malformed, "string length above 2 GiB");
      length |= static_cast<std::uint32_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) break;
    }
    Need(length);
    std::string_view raw(reinterpret_cast<const char*>(data_.data() + pos_), length);
    // Advances by the length in the stream, whatever the length of the sanitized text.
    pos_ += length;
    return SanitizeUtf8(raw);
  }

  std::int32_t Count(const char* what) {
    const std::int32_t n = I32();
    if (n < 0) Fail(CodecErrorKind::Malformed, std::string("negative ") + what + " " + std::to_string(n));
    return n;
  }

  // The limit matters because the size of the stream does not bound this number: a null run of
  // five bytes can stand for millions of entries.
  std::int32_t ArrayLength() {
    const std::int32_t n = Count("array length");
    if (n > limits_.maxArrayLength) {
      Fail(CodecErrorKind::LimitExceeded, "array of " + std::to_string(n) + " entries exceeds the limit of " +
                                              std::to_string(limits_.maxArrayLength));
    }
    return n;
  }

  PrimitiveType PrimitiveTypeByte(bool fixedSizeOnly) {
    const std::uint8_t t = U8();
    if (fixedSizeOnly ? !IsFixedSizePrimitive(t) : !IsValuePrimitive(t)) {
      Fail(CodecErrorKind::Malformed, "primitive type " + std::to_string(t) + " cannot stand here");
    }
    return static_cast<PrimitiveType>(t);
  }

  // Fixed-size types fill bits and leave text empty; Decimal and Char do the reverse.
  PrimitiveValue Primitive(PrimitiveType type) {
    PrimitiveValue v{type, 0, {}};
    const auto t = static_cast<std::uint8_t>(type);
    if (IsFixedSizePrimitive(t)) {
      v.bits = LittleEndian(PrimitiveSize(t));
    } else if (type == PrimitiveType::Decimal) {
      v.text = LengthPrefixedString();
    } else if (type == PrimitiveType::Char) {
      const std::uint8_t lead = data_.size() > pos_ ? data_[pos_] : 0;
      const std::size_t len = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      Need(len);
      v.text = SanitizeUtf8(std::string_view(reinterpret_cast<const char*>(data_.data() + pos_), len));
      pos_ += len;
    } else {
      Fail(CodecErrorKind::Malformed, "primitive type " + std::to_string(t) + " cannot stand here");
    }
    return v;
  }

  // Callers that build a line test listener_ first, which spares the formatting when nobody
  // listens. The depth passed along lets a listener indent nested records.
  void Emit(const std::string& line) const {
    if (listener_) listener_(depth_, line);
  }

  // Stores a finished node. Ids must be unique, since a second node under the same id would leave
  // references to it ambiguous.
  void Register(std::int32_t id, Node node) {
    if (!graph_.nodes.emplace(id, std::move(node)).second) {
      Fail(CodecErrorKind::Malformed, "object id " + std::to_string(id) + " appears twice");
    }
  }

  void ReadHeader() {
    recordStart_ = pos_;
    if (U8() != static_cast<std::uint8_t>(RecordType::SerializedStreamHeader)) {
      Fail(CodecErrorKind::Malformed, "not a record stream: it does not start with a header record");
    }
    graph_.rootId = I32();
    // The header id is read to keep the position right and goes nowhere but to the listener.
    const std::int32_t headerId = I32();
    const std::int32_t major = I32();
    const std::int32_t minor = I32();
    if (major != 1 || minor != 0) {
      Fail(CodecErrorKind::Malformed, "unknown format version " + std::to_string(major) + "." + std::to_string(minor));
    }
    if (listener_) {
      Emit("SerializedStreamHeader root=" + std::to_string(graph_.rootId) + " header=" + std::to_string(headerId) +
           " version=1.0");
    }
  }

  // Reads one record that yields a value, going past any library records in front of it. A case
  // that breaks out of the switch has found a known record in the wrong place and lands on the
  // Fail after it.
  ReadResult ReadRecord(Context context) {
    for (;;) {
      recordStart_ = pos_;
      const std::uint8_t type = U8();
      switch (static_cast<RecordType>(type)) {
        case RecordType::BinaryLibrary: {
          const std::int32_t id = I32();
          std::string name = LengthPrefixedString();
          if (listener_) Emit("BinaryLibrary id=" + std::to_string(id) + " name=" + Quoted(name));
          if (!libraries_.emplace(id, std::move(name)).second) {
            Fail(CodecErrorKind::Malformed, "library id " + std::to_string(id) + " appears twice");
          }
          continue;  // a library record always precedes the record that needs it
        }
        case RecordType::ClassWithId:
        case RecordType::SystemClassWithMembers:
        case RecordType::ClassWithMembers:
        case RecordType::SystemClassWithMembersAndTypes:
        case RecordType::ClassWithMembersAndTypes:
          // The object itself now sits in graph_, so its parent receives a reference: nested
          // objects are stored flat, in the same form as a MemberReference.
          return {ObjectRef{ReadClass(static_cast<RecordType>(type))}};
        case RecordType::BinaryObjectString: {
          const std::int32_t id = I32();
          std::string text = LengthPrefixedString();
          if (listener_) Emit("BinaryObjectString id=" + std::to_string(id) + " value=" + Quoted(text));
          Register(id, StringNode{std::move(text)});
          return {ObjectRef{id}};
        }
        case RecordType::BinaryArray:
        case RecordType::ArraySinglePrimitive:
        case RecordType::ArraySingleObject:
        case RecordType::ArraySingleString:
          return {ObjectRef{ReadArray(static_cast<RecordType>(type))}};
        case RecordType::MemberPrimitiveTyped: {
          if (context == Context::TopLevel) break;
          const PrimitiveType pt = PrimitiveTypeByte(false);
          PrimitiveValue v = Primitive(pt);
          if (listener_) Emit("MemberPrimitiveTyped " + std::string(PrimitiveTypeName(static_cast<std::uint8_t>(pt))) + " " + FormatPrimitive(v));
          return {std::move(v)};
        }
        case RecordType::MemberReference: {
          if (context == Context::TopLevel) break;
          const std::int32_t id = I32();
          if (listener_) Emit("MemberReference id=" + std::to_string(id));
          return {ObjectRef{id}};
        }
        case RecordType::ObjectNull:
          if (context == Context::TopLevel) break;
          if (listener_) Emit("ObjectNull");
          return {NullValue{}};
        case RecordType::ObjectNullMultiple256:
        case RecordType::ObjectNullMultiple: {
          if (context != Context::ArrayElement) break;
          const bool small = static_cast<RecordType>(type) == RecordType::ObjectNullMultiple256;
          const std::int32_t count = small ? U8() : I32();
          // Zero has to be refused as well, because ReadElements takes a nullRun of 0 for a single
          // entry and would move on by one.
          if (count <= 0) Fail(CodecErrorKind::Malformed, "null run of " + std::to_string(count));
          if (listener_) Emit(std::string(RecordTypeName(type)) + " count=" + std::to_string(count));
          return {NullValue{}, count};
        }
        case RecordType::MessageEnd:
          if (context != Context::TopLevel) Fail(CodecErrorKind::Malformed, "end record inside an object");
          if (listener_) Emit("MessageEnd");
          return {NullValue{}, 0, true};
        case RecordType::MethodCall:
        case RecordType::MethodReturn:
          Fail(CodecErrorKind::Malformed, "remoting call records are not supported");
        default:
          Fail(CodecErrorKind::Malformed, "unknown record type " + std::to_string(type));
      }
      Fail(CodecErrorKind::Malformed,
           std::string(RecordTypeName(type)) + " record cannot stand " +
               (context == Context::TopLevel ? "outside an object" : "here"));
    }
  }

  // Guards the call stack, since every level of nesting is a chain of C++ calls. Each caller
  // lowers depth_ again when its members or elements are done; after a throw that no longer
  // matters, as the parse is over.
  void Enter() {
    if (++depth_ > limits_.maxDepth) {
      Fail(CodecErrorKind::LimitExceeded, "records nested deeper than " + std::to_string(limits_.maxDepth));
    }
  }

  // Reads the extra data that follows some kinds; the others take no bytes at all. For Class the
  // library id must already be known, but it is not kept.
  MemberType ReadTypeInfo(BinaryType type) {
    MemberType mt;
    mt.type = type;
    switch (type) {
      case BinaryType::Primitive: mt.primitive = PrimitiveTypeByte(false); break;
      case BinaryType::PrimitiveArray: mt.primitive = PrimitiveTypeByte(false); break;
      case BinaryType::SystemClass: mt.className = LengthPrefixedString(); break;
      case BinaryType::Class: {
        mt.className = LengthPrefixedString();
        const std::int32_t library = I32();
        if (libraries_.find(library) == libraries_.end()) {
          Fail(CodecErrorKind::Malformed, "member type refers to unknown library " + std::to_string(library));
        }
        break;
      }
      default: break;
    }
    return mt;
  }

  // Accepts every value up to PrimitiveArray, so that must remain the highest kind the reader
  // handles.
  BinaryType BinaryTypeByte() {
    const std::uint8_t t = U8();
    if (t > static_cast<std::uint8_t>(BinaryType::PrimitiveArray)) {
      Fail(CodecErrorKind::Malformed, "unknown member type " + std::to_string(t));
    }
    return static_cast<BinaryType>(t);
  }

  // Reads the object's id, gets its layout from an earlier record or from this one, then reads one
  // value per member in layout order. Returns the id for the parent's reference.
  std::int32_t ReadClass(RecordType type) {
    const std::int32_t id = I32();
    std::shared_ptr<const ClassInfo> info;
    if (type == RecordType::ClassWithId) {
      // This is the id of the object whose record first spelled out the class, not an id of the
      // class alone.
      const std::int32_t metadataId = I32();
      const auto it = metadata_.find(metadataId);
      if (it == metadata_.end()) {
        Fail(CodecErrorKind::Malformed, "ClassWithId refers to unknown class " + std::to_string(metadataId));
      }
      info = it->second;
      if (listener_) Emit("ClassWithId id=" + std::to_string(id) + " metadata=" + std::to_string(metadataId) + " name=" + Quoted(info->name));
    } else {
      auto fresh = std::make_shared<ClassInfo>();
      fresh->name = LengthPrefixedString();
      const std::int32_t count = Count("member count");
      // Each name takes at least its one-byte length prefix, so a count above the remaining bytes
      // must be false. Checking first keeps a count of two billion in a short stream from
      // reserving memory.
      if (static_cast<std::size_t>(count) > Remaining()) Need(static_cast<std::size_t>(count));
      fresh->memberNames.reserve(static_cast<std::size_t>(count));
      for (std::int32_t i = 0; i < count; ++i) fresh->memberNames.push_back(LengthPrefixedString());
      const bool typed =
          type == RecordType::SystemClassWithMembersAndTypes || type == RecordType::ClassWithMembersAndTypes;
      if (typed) {
        // All the kind bytes come first and the extra data after them, hence two loops. For a
        // Primitive and a String member the stream has two kind bytes, then one primitive type
        // byte.
        std::vector<BinaryType> kinds;
        kinds.reserve(static_cast<std::size_t>(count));
        for (std::int32_t i = 0; i < count; ++i) kinds.push_back(BinaryTypeByte());
        std::vector<MemberType> types;
        types.reserve(kinds.size());
        for (const auto kind : kinds) types.push_back(ReadTypeInfo(kind));
        fresh->memberTypes = std::move(types);
      }
      // The library id closes the layout, after the types if there are any. System classes have
      // none, and their library stays absent.
      if (type == RecordType::ClassWithMembers || type == RecordType::ClassWithMembersAndTypes) {
        const std::int32_t library = I32();
        const auto it = libraries_.find(library);
        if (it == libraries_.end()) {
          Fail(CodecErrorKind::Malformed, "class refers to unknown library " + std::to_string(library));
        }
        fresh->library = it->second;
      }
      if (listener_) {
        std::string line = std::string(RecordTypeName(static_cast<std::uint8_t>(type))) + " id=" + std::to_string(id) +
                           " name=" + Quoted(fresh->name);
        if (fresh->library) line += " library=" + Quoted(*fresh->library);
        line += " members=[";
        for (std::size_t i = 0; i < fresh->memberNames.size(); ++i) {
          if (i > 0) line += ", ";
          line += fresh->memberNames[i];
          if (fresh->memberTypes) {
            const auto& mt = (*fresh->memberTypes)[i];
            line += ": ";
            line += BinaryTypeName(static_cast<std::uint8_t>(mt.type));
            if (mt.type == BinaryType::Primitive || mt.type == BinaryType::PrimitiveArray) {
              line += " " + std::string(PrimitiveTypeName(static_cast<std::uint8_t>(mt.primitive)));
            } else if (!mt.className.empty()) {
              line += " " + Quoted(mt.className);
            }
          }
        }
        Emit(line + "]");
      }
      // Must happen before the members are read: a member may hold another object of this class,
      // such as the next node of a linked list, whose ClassWithId record looks up this id.
      if (!metadata_.emplace(id, fresh).second) {
        Fail(CodecErrorKind::Malformed, "class id " + std::to_string(id) + " appears twice");
      }
      info = std::move(fresh);
    }

    // The names are copied, so the node stands on its own once the parser and its layouts are
    // gone.
    ClassNode node{info->name, info->library, info->memberNames, {}};
    node.values.reserve(info->memberNames.size());
    Enter();
    for (std::size_t i = 0; i < info->memberNames.size(); ++i) {
      // A member declared as primitive is stored as its bare payload, with no record type byte in
      // front. Other members, and all members of an untyped layout, come as records of their own.
      if (info->memberTypes && (*info->memberTypes)[i].type == BinaryType::Primitive) {
        recordStart_ = pos_;
        PrimitiveValue v = Primitive((*info->memberTypes)[i].primitive);
        if (listener_) Emit(info->memberNames[i] + " = " + FormatPrimitive(v));
        node.values.emplace_back(std::move(v));
      } else {
        // The Member context refuses null runs, so each pass adds exactly one value and values
        // stays in step with memberNames.
        ReadResult r = ReadRecord(Context::Member);
        node.values.push_back(std::move(r.value));
      }
    }
    --depth_;
    // The node is registered after its members, so inner objects enter the graph first. A cycle
    // back to this object does no harm, because it is just an id.
    Register(id, std::move(node));
    return id;
  }

  // The three single-array records each have a short fixed head; what is left after them is
  // BinaryArray, which spells out kind, rank, bounds and element type.
  std::int32_t ReadArray(RecordType type) {
    const std::int32_t id = I32();
    if (type == RecordType::ArraySinglePrimitive) {
      const std::int32_t length = ArrayLength();
      const PrimitiveType pt = PrimitiveTypeByte(true);
      return ReadPrimitiveArray(id, length, pt, "ArraySinglePrimitive");
    }
    if (type == RecordType::ArraySingleString || type == RecordType::ArraySingleObject) {
      ReferenceArrayNode node;
      node.length = ArrayLength();
      node.elementType = type == RecordType::ArraySingleString ? BinaryType::String : BinaryType::Object;
      if (listener_) Emit(std::string(RecordTypeName(static_cast<std::uint8_t>(type))) + " id=" + std::to_string(id) + " length=" + std::to_string(node.length));
      ReadElements(node);
      Register(id, std::move(node));
      return id;
    }
    // BinaryArray
    const std::uint8_t arrayType = U8();
    if (arrayType > static_cast<std::uint8_t>(BinaryArrayType::RectangularOffset)) {
      Fail(CodecErrorKind::Malformed, "unknown array kind " + std::to_string(arrayType));
    }
    const std::int32_t rank = Count("array rank");
    // With rank 1 there is one length and at most one lower bound to read. The rectangular kinds
    // get past the check above but need rank 1 as well.
    if (rank != 1) Fail(CodecErrorKind::Malformed, "arrays of rank " + std::to_string(rank) + " are not supported");
    const std::int32_t length = ArrayLength();
    const auto kind = static_cast<BinaryArrayType>(arrayType);
    if (kind == BinaryArrayType::SingleOffset || kind == BinaryArrayType::JaggedOffset ||
        kind == BinaryArrayType::RectangularOffset) {
      I32();  // lower bound: the entries are the same whatever it is
    }
    const BinaryType elementType = BinaryTypeByte();
    MemberType mt = ReadTypeInfo(elementType);
    if (elementType == BinaryType::Primitive) {
      // ReadTypeInfo also lets Char and Decimal through, which have no fixed size to multiply the
      // length by.
      if (!IsFixedSizePrimitive(static_cast<std::uint8_t>(mt.primitive))) {
        Fail(CodecErrorKind::Malformed, "arrays of " +
                                            std::string(PrimitiveTypeName(static_cast<std::uint8_t>(mt.primitive))) +
                                            " are not supported");
      }
      return ReadPrimitiveArray(id, length, mt.primitive, "BinaryArray");
    }
    ReferenceArrayNode node;
    node.length = length;
    node.elementType = elementType;
    node.elementClassName = mt.className;
    if (listener_) {
      std::string line = "BinaryArray id=" + std::to_string(id) + " length=" + std::to_string(length) + " element=" +
                         std::string(BinaryTypeName(static_cast<std::uint8_t>(elementType)));
      if (!mt.className.empty()) line += " " + Quoted(mt.className);
      Emit(line);
    }
    ReadElements(node);
    Register(id, std::move(node));
    return id;
  }

  std::int32_t ReadPrimitiveArray(std::int32_t id, std::int32_t length, PrimitiveType pt, const char* recordName) {
    const auto size = static_cast<std::size_t>(PrimitiveSize(static_cast<std::uint8_t>(pt)));
    const std::size_t byteCount = static_cast<std::size_t>(length) * size;
    // Checked before the copy, so a false length cannot allocate more than the stream holds: 1000
    // Int32 elements need 4000 bytes present.
    Need(byteCount);
    PrimitiveArrayNode node{pt, length, std::vector<std::uint8_t>(data_.begin() + static_cast<std::ptrdiff_t>(pos_),
                                                                  data_.begin() + static_cast<std::ptrdiff_t>(pos_ + byteCount))};
    pos_ += byteCount;
    if (listener_) {
      std::string line = std::string(recordName) + " id=" + std::to_string(id) + " length=" + std::to_string(length) +
                         " type=" + std::string(PrimitiveTypeName(static_cast<std::uint8_t>(pt))) + " values=[";
      for (std::int32_t i = 0; i < length; ++i) {
        PrimitiveValue v{pt, 0, {}};
        // Rebuilds each element from the copied bytes in the order LittleEndian uses, for the
        // listener's line alone.
        for (std::size_t b = 0; b < size; ++b) v.bits |= static_cast<std::uint64_t>(node.bytes[i * size + b]) << (8 * b);
        if (i > 0) line += ", ";
        line += FormatPrimitive(v);
      }
      Emit(line + "]");
    }
    Register(id, std::move(node));
    return id;
  }

  // Here i counts positions, not records. For length 5, a string, a null run of 3 and another
  // string give entries at 0 and 4, which keeps the indexes ascending.
  void ReadElements(ReferenceArrayNode& node) {
    Enter();
    for (std::int32_t i = 0; i < node.length;) {
      ReadResult r = ReadRecord(Context::ArrayElement);
      if (r.nullRun > 0) {
        // Comparing with the room left avoids adding first, which could overflow for a run near
        // the int32 maximum.
        if (r.nullRun > node.length - i) Fail(CodecErrorKind::Malformed, "null run passes the end of the array");
        i += r.nullRun;
      } else {
        // A lone null leaves no entry but still takes up its position.
        if (!std::holds_alternative<NullValue>(r.value)) node.entries.emplace_back(i, std::move(r.value));
        ++i;
      }
    }
    --depth_;
  }

  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
  // Set at each record and each inline primitive, for use in error messages.
  std::size_t recordStart_ = 0;
  ReaderLimits limits_;
  const RecordListener& listener_;
  int depth_ = 0;
  Graph graph_;
  // Keyed by the id of the object whose record carried the layout; ClassWithId records look
  // layouts up and add none.
  std::unordered_map<std::int32_t, std::shared_ptr<const ClassInfo>> metadata_;
  std::unordered_map<std::int32_t, std::string> libraries_;
};

}  // namespace

// The parser lives until the end of this expression, which covers its use of the caller's bytes
// and listener. When it throws, the partly built graph goes with it.
Graph ReadGraph(std::span<const std::uint8_t> bytes, const ReaderLimits& limits, const RecordListener& listener) {
  return Parser(bytes, limits, listener).Run();
}

}  // namespace wc::codec::nrbf
