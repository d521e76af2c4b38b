/*
 * Checks ReadWebmHeader against shipped clips, against small clips assembled in memory, and
 * against input it must refuse. Id, Element, Unsigned and Float produce nested byte strings, and
 * Build joins them into a whole clip from the settings in Clip. Each refusal must come with a text
 * giving the reason, so the tests look at the error as well as the missing result.
 */
#include "engine/video/WebmHeader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/Assets.h"
#include "tests/engine/video/VideoTestSupport.h"

namespace wc::testing {
namespace {

// EBML pieces: an element is its id, its size as an 8-byte number, then its content.
std::string Id(std::uint32_t id) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    // Leading zero bytes are left out, since an id is written only as long as it is: 0x2AD7B1
    // becomes the three bytes 2A D7 B1 and 0x83 a single one. Once a byte is written, later zero
    // bytes are kept.
    if ((id >> shift) || !out.empty()) out += static_cast<char>((id >> shift) & 0xFF);
  }
  return out;
}
std::string Element(std::uint32_t id, const std::string& content) {
  // The leading 01 byte announces an 8-byte size, whose value fills the seven bytes after it,
  // highest first. Content of 16 bytes gets 01 00 00 00 00 00 00 10.
  std::string out = Id(id) + '\x01';
  for (int shift = 48; shift >= 0; shift -= 8) out += static_cast<char>((content.size() >> shift) & 0xFF);
  return out + content;
}
std::string Unsigned(std::uint32_t id, std::uint64_t value) {
  std::string bytes;
  // Uses all eight bytes even for small values, so every number element has the same content
  // length.
  for (int shift = 56; shift >= 0; shift -= 8) bytes += static_cast<char>((value >> shift) & 0xFF);
  return Element(id, bytes);
}
std::string Float(std::uint32_t id, double value) {
  std::uint64_t bits;
  // Copies the bit pattern of the double; Unsigned then writes it highest byte first, which is how
  // an 8-byte float is stored.
  std::memcpy(&bits, &value, sizeof bits);
  std::string out = Unsigned(id, bits);
  return out;
}

// The defaults describe a clip the reader accepts, so a test changes just the field it is about.
struct Clip {
  std::string docType = "webm";
  std::uint64_t trackType = 1;
  std::uint64_t width = 64, height = 32;
  bool withTracks = true;
  bool withAudio = false;
};

std::string Build(const Clip& c) {
  std::string head = Element(0x1A45DFA3, Element(0x4282, c.docType));
  // 2000 ticks of 1'000'000 ns each make the 2.0 s that the read-back test expects.
  std::string info = Element(0x1549A966, Unsigned(0x2AD7B1, 1'000'000) + Float(0x4489, 2000.0));
  std::string video = Element(0xE0, Unsigned(0xB0, c.width) + Unsigned(0xBA, c.height));
  // 33'333'333 ns per picture reads back as about 30 pictures per second.
  std::string track = Element(0xAE, Unsigned(0x83, c.trackType) + Element(0x86, "V_VP8") +
                                        Unsigned(0x23E383, 33'333'333) + video);
  if (c.withAudio) track += Element(0xAE, Unsigned(0x83, 2) + Element(0x86, "A_OPUS"));
  std::string tracks = c.withTracks ? Element(0x1654AE6B, track) : std::string();
  // The tracks stand before the cluster; leaving them out makes the cluster come directly after
  // the info.
  return head + Element(0x18538067, info + tracks + Element(0x1F43B675, std::string(16, '\0')));
}

std::string ReadAsset(const char* name) {
  std::ifstream in(Assets::Path(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(WebmHeader, TheShippedClipsSayWhatTheDecoderFinds) {
  for (const ShippedClip& clip : ShippedClips()) {
    SCOPED_TRACE(clip.name);
    std::string error;
    auto header = ReadWebmHeader(ReadAsset(clip.name), error);
    ASSERT_TRUE(header) << error;
    EXPECT_EQ(header->width, kClipWidth);
    EXPECT_EQ(header->height, kClipHeight);
    EXPECT_NEAR(header->frameRate, 15.0, 1e-6);
    EXPECT_NEAR(header->duration, 3.0, 0.1);
    EXPECT_EQ(header->videoCodec, "V_VP9");
    EXPECT_TRUE(header->hasAudio);
  }
}

TEST(WebmHeader, ABuiltClipReadsBack) {
  std::string error;
  Clip clip;
  clip.withAudio = true;
  auto header = ReadWebmHeader(Build(clip), error);
  ASSERT_TRUE(header) << error;
  EXPECT_EQ(header->width, 64);
  EXPECT_EQ(header->height, 32);
  EXPECT_DOUBLE_EQ(header->duration, 2.0);
  EXPECT_NEAR(header->frameRate, 30.0, 1e-3);
  EXPECT_EQ(header->videoCodec, "V_VP8");
  EXPECT_TRUE(header->hasAudio);
}

TEST(WebmHeader, WhatIsNotAUsableClipIsRefusedWithTheReason) {
  Clip otherDocument;
  otherDocument.docType = "mkv3";
  Clip audioOnly;
  audioOnly.trackType = 2;
  Clip noTracks;
  noTracks.withTracks = false;
  Clip noWidth;
  noWidth.width = 0;
  Clip huge;
  huge.height = 1'000'000;
  // The reason needs to be only a part of the error. In "picture size 0x32" the x separates width
  // 0 from the default height 32. The last case keeps 120 bytes: the header takes 26, the next
  // element's id and size 12 and the info 49, so the tracks start at byte 87 and the cut falls
  // inside them.
  const struct {
    const char* what;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"nothing", "", "no EBML header"},
      {"a WAV file", ReadAsset("sounds/button.wav"), "no EBML header"},
      {"another document type", Build(otherDocument), "document type \"mkv3\""},
      {"no video track", Build(audioOnly), "no video track"},
      {"no tracks before the first cluster", Build(noTracks), "no video track"},
      {"no picture width", Build(noWidth), "picture size 0x32"},
      {"a picture a million pixels high", Build(huge), "picture size 64x1000000"},
      {"cut inside the tracks", Build(Clip{}).substr(0, 120), "ends before its tracks"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(ReadWebmHeader(c.bytes, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

// Sizes come from the file: cut anywhere, the reader neither reads past the end nor loops.
TEST(WebmHeader, EveryCutOfARealClipEndsInAnAnswer) {
  const std::string clip = ReadAsset("videos/kite_harbor.webm");
  // Ensures that each length up to 600 is a real cut, and also catches a missing file, which
  // ReadAsset returns as an empty string.
  ASSERT_GT(clip.size(), 600u);
  int parsed = 0;
  for (std::size_t length = 0; length <= 600; ++length) {
    std::string error;
    auto header = ReadWebmHeader(std::string_view(clip).substr(0, length), error);
    if (header) {
      // A cut after the tracks may still parse, and must then give the right width; any other cut
      // must explain itself.
      ++parsed;
      EXPECT_EQ(header->width, kClipWidth);
    } else {
      EXPECT_FALSE(error.empty()) << length;
    }
  }
  EXPECT_GT(parsed, 0);  // the header ends well before 600 bytes
}

}  // namespace
}  // namespace wc::testing
