// Feeds arbitrary bytes to the record reader and to every shape decoder; anything but a CodecError is a bug.
// Run: <build>/engine/codec/fuzz/wc_codec_reader_fuzz -max_total_time=300 <corpus dir> (seed it with the decoded
// vectors of tests/fixtures/nrbf/vectors.json).
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/codec/Base64.h"
#include "engine/codec/Shapes.h"

namespace {

template <class F>
void Quietly(F&& f) {
  try {
    f();
  } catch (const wc::codec::CodecError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace wc::codec;
  const std::span<const std::uint8_t> bytes(data, size);
  // The last byte picks the shape so that one input exercises one decoder deeply.
  const int pick = size > 0 ? data[size - 1] % 9 : 0;
  Quietly([&] { nrbf::ReadGraph(bytes, {}, [](int, const std::string&) {}); });
  switch (pick) {
    case 0: Quietly([&] { DecodeList<std::int32_t>(bytes); }); break;
    case 1: Quietly([&] { DecodeList<NullableText>(bytes); }); break;
    case 2: Quietly([&] { DecodeList<double>(bytes); }); break;
    case 3: Quietly([&] { DecodeList<bool>(bytes); }); break;
    case 4: Quietly([&] { (DecodeDict<std::string, std::int32_t>(bytes)); }); break;
    case 5: Quietly([&] { (DecodeDict<std::string, NullableText>(bytes)); }); break;
    case 6: Quietly([&] { (DecodeDict<std::int32_t, bool>(bytes)); }); break;
    case 7: Quietly([&] { (DecodeDict<std::int64_t, float>(bytes)); }); break;
    default: {
      const std::string_view text(reinterpret_cast<const char*>(data), size);
      Quietly([&] { DecodeList<std::int64_t>(Base64Decode(text)); });
    }
  }
  return 0;
}
