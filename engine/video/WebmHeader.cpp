/*
 * Pulls picture size, length, frame rate and track kinds out of WebM bytes without decoding video.
 * ReadWebmHeader checks the EBML head and document type, then walks the segment with nested
 * Reader::Children calls whose visitors pick out the ids they know and ignore the rest. Children
 * parses each element through ReadElement and clamps its size to the bytes at hand, which lets
 * ReadUnsigned and ReadFloat index without checks of their own. The walk stops at the first
 * cluster, so what it collected before that point is then judged and turned into the header.
 */
#include "engine/video/WebmHeader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace wc {
namespace {

// Ids are written with their length marker still in place, because ReadElement returns them that
// way; one stored without its marker bits would not match.
constexpr std::uint32_t kEbml = 0x1A45DFA3;
constexpr std::uint32_t kDocType = 0x4282;
constexpr std::uint32_t kSegment = 0x18538067;
constexpr std::uint32_t kInfo = 0x1549A966;
constexpr std::uint32_t kTimecodeScale = 0x2AD7B1;
constexpr std::uint32_t kDuration = 0x4489;
constexpr std::uint32_t kTracks = 0x1654AE6B;
constexpr std::uint32_t kTrackEntry = 0xAE;
constexpr std::uint32_t kTrackType = 0x83;
constexpr std::uint32_t kCodecId = 0x86;
constexpr std::uint32_t kDefaultDuration = 0x23E383;
constexpr std::uint32_t kVideo = 0xE0;
constexpr std::uint32_t kPixelWidth = 0xB0;
constexpr std::uint32_t kPixelHeight = 0xBA;
constexpr std::uint32_t kCluster = 0x1F43B675;

// Cannot collide with a real size: the longest size field carries 56 bits of value.
constexpr std::uint64_t kUnknownSize = ~std::uint64_t{0};
constexpr int kLargestSide = 16384;

// `start` counts from the beginning of the whole byte string, not from the parent element.
struct Element {
  std::uint32_t id = 0;
  std::uint64_t size = 0;  // kUnknownSize: runs to the end of its parent
  std::size_t start = 0;   // first byte of the content
};

// Reads an element's id and size at `at`; false when the bytes end first or the encoding is invalid.
bool ReadElement(std::string_view bytes, std::size_t at, Element& out) {
  auto byteAt = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  if (at >= bytes.size()) return false;
  // The id keeps its length marker: 1 to 4 bytes.
  std::uint8_t first = byteAt(at);
  // The leading zero bits of the first byte give the id's length. For 0x42 0x82 the first byte is
  // at least 0x40, so two bytes are read and the id is 0x4282, kDocType.
  int idLength = first >= 0x80 ? 1 : first >= 0x40 ? 2 : first >= 0x20 ? 3 : first >= 0x10 ? 4 : 0;
  if (idLength == 0 || at + idLength > bytes.size()) return false;
  std::uint32_t id = 0;
  for (int i = 0; i < idLength; ++i) id = (id << 8) | byteAt(at + i);
  std::size_t p = at + idLength;
  if (p >= bytes.size()) return false;
  std::uint8_t lead = byteAt(p);
  int sizeLength = 1;
  while (sizeLength <= 8 && !(lead & (0x80 >> (sizeLength - 1)))) ++sizeLength;
  if (sizeLength > 8 || p + sizeLength > bytes.size()) return false;
  // Masks off the length marker, leaving the top bits of the value. For 0x40 0x02 the length is 2,
  // 0x40 & 0x3F leaves 0, and the next byte makes the size 2.
  std::uint64_t size = lead & (0xFF >> sizeLength);
  // A size whose value bits are all ones means unknown, at whatever length it is written: the
  // single byte 0xFF leaves 0x7F, equal to 0xFF >> 1.
  bool allOnes = size == (0xFFu >> sizeLength);
  for (int i = 1; i < sizeLength; ++i) {
    std::uint8_t b = byteAt(p + i);
    size = (size << 8) | b;
    allOnes = allOnes && b == 0xFF;
  }
  out.id = id;
  out.size = allOnes ? kUnknownSize : size;
  out.start = p + sizeLength;
  return true;
}

// Big-endian, and at most the first 8 bytes; an empty element reads as 0. The element must come
// from Children, since an unclamped size could run past the bytes.
std::uint64_t ReadUnsigned(std::string_view bytes, const Element& e) {
  std::uint64_t value = 0;
  for (std::uint64_t i = 0; i < e.size && i < 8; ++i) value = (value << 8) | static_cast<std::uint8_t>(bytes[e.start + i]);
  return value;
}

double ReadFloat(std::string_view bytes, const Element& e) {
  std::uint64_t raw = ReadUnsigned(bytes, e);
  if (e.size == 4) {
    // The four bytes sit in the low half of `raw`; narrowing first makes the copy independent of
    // the machine's byte order.
    auto narrow = static_cast<std::uint32_t>(raw);
    float f;
    std::memcpy(&f, &narrow, sizeof f);
    return f;
  }
  if (e.size == 8) {
    double d;
    std::memcpy(&d, &raw, sizeof d);
    return d;
  }
  // Any other length counts as 0, which the duration check later treats as not given.
  return 0;
}

// Fields a track entry leaves out stay 0 or empty. The type is 1 for video and 2 for sound; the
// default duration is in nanoseconds per frame.
struct Track {
  std::uint64_t type = 0;
  std::string codec;
  std::uint64_t defaultDuration = 0;
  std::uint64_t width = 0;
  std::uint64_t height = 0;
};

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  // Walks the children of [start, end); `visit` returns false to stop the walk.
  template <class Visit>
  void Children(std::size_t start, std::size_t end, Visit visit) {
    const std::size_t limit = std::min(end, bytes_.size());
    std::size_t at = start;
    while (at < limit) {
      Element e;
      if (!ReadElement(bytes_, at, e) || e.start >= limit) {
        truncated_ = true;
        return;
      }
      // Sizes come from the file: one that runs past its parent, or past what was read, is cut there.
      std::size_t contentEnd = limit;
      if (e.size != kUnknownSize) {
        // Compares with the room left before narrowing to size_t, so a huge size cannot wrap. With
        // limit 100 and content at 40, a size of 80 exceeds the 60 left and the content ends at
        // 100.
        if (e.size > limit - e.start) {
          truncated_ = true;
        } else {
          contentEnd = e.start + static_cast<std::size_t>(e.size);
        }
      }
      // Visitors get the clamped size, never kUnknownSize, so they can pass it straight to substr
      // or ReadUnsigned.
      e.size = contentEnd - e.start;
      if (!visit(e, contentEnd)) return;
      at = contentEnd;
    }
  }

  std::string_view bytes_;
  // Stays set once any walk, nested or not, meets a cut element. It does not fail the read by
  // itself; it selects the message when no video track was found.
  bool truncated_ = false;
};

}  // namespace

std::optional<WebmHeader> ReadWebmHeader(std::string_view bytes, std::string& error) {
  Reader reader(bytes);
  Element head;
  if (!ReadElement(bytes, 0, head) || head.id != kEbml) {
    error = "not a WebM or Matroska file (no EBML header)";
    return std::nullopt;
  }
  std::string docType;
  const std::size_t headEnd =
      head.size == kUnknownSize ? bytes.size() : static_cast<std::size_t>(std::min<std::uint64_t>(head.start + head.size, bytes.size()));
  reader.Children(head.start, headEnd, [&](const Element& e, std::size_t) {
    if (e.id == kDocType) docType.assign(bytes.substr(e.start, e.size));
    return true;
  });
  while (!docType.empty() && docType.back() == '\0') docType.pop_back();
  // A head without a document type leaves the string empty and is refused here too.
  if (docType != "webm" && docType != "matroska") {
    error = "not a WebM or Matroska file (document type \"" + docType + "\")";
    return std::nullopt;
  }

  // Stands when the file gives no scale of its own: one unit is then a millisecond.
  std::uint64_t timecodeScale = 1'000'000;  // nanoseconds per timecode unit
  double durationUnits = 0;
  std::vector<Track> tracks;
  reader.Children(headEnd, bytes.size(), [&](const Element& top, std::size_t topEnd) {
    if (top.id != kSegment) return true;
    reader.Children(top.start, topEnd, [&](const Element& part, std::size_t partEnd) {
      // Ends the walk of the segment, so information or tracks placed after the first cluster are
      // not read. It also keeps a segment of unknown size from being scanned to its end.
      if (part.id == kCluster) return false;  // the header is over
      if (part.id == kInfo) {
        reader.Children(part.start, partEnd, [&](const Element& e, std::size_t) {
          if (e.id == kTimecodeScale) timecodeScale = ReadUnsigned(bytes, e);
          if (e.id == kDuration) durationUnits = ReadFloat(bytes, e);
          return true;
        });
      } else if (part.id == kTracks) {
        reader.Children(part.start, partEnd, [&](const Element& entry, std::size_t entryEnd) {
          if (entry.id != kTrackEntry) return true;
          Track track;
          reader.Children(entry.start, entryEnd, [&](const Element& e, std::size_t end) {
            if (e.id == kTrackType) track.type = ReadUnsigned(bytes, e);
            if (e.id == kCodecId) track.codec.assign(bytes.substr(e.start, e.size));
            if (e.id == kDefaultDuration) track.defaultDuration = ReadUnsigned(bytes, e);
            if (e.id == kVideo) {
              reader.Children(e.start, end, [&](const Element& v, std::size_t) {
                if (v.id == kPixelWidth) track.width = ReadUnsigned(bytes, v);
                if (v.id == kPixelHeight) track.height = ReadUnsigned(bytes, v);
                return true;
              });
            }
            return true;
          });
          tracks.push_back(std::move(track));
          return true;
        });
      }
      return true;
    });
    return false;  // one segment is the file
  });

  WebmHeader header;
  const Track* video = nullptr;
  for (const Track& t : tracks) {
    // The first video track wins, while a sound track anywhere in the list sets hasAudio.
    if (t.type == 1 && !video) video = &t;
    if (t.type == 2) header.hasAudio = true;
  }
  if (!video) {
    error = reader.truncated_ ? "the file ends before its tracks are described" : "the file has no video track";
    return std::nullopt;
  }
  // Zero also covers a video track that never stated its size. The upper bound makes the casts to
  // int below lossless.
  if (video->width == 0 || video->height == 0 || video->width > kLargestSide || video->height > kLargestSide) {
    error = "the video track's picture size " + std::to_string(video->width) + "x" + std::to_string(video->height) +
            " is not usable";
    return std::nullopt;
  }
  header.width = static_cast<int>(video->width);
  header.height = static_cast<int>(video->height);
  header.videoCodec = video->codec;
  while (!header.videoCodec.empty() && header.videoCodec.back() == '\0') header.videoCodec.pop_back();
  // Written so that a NaN duration fails the comparison and leaves the length at 0. With the
  // default scale, 5000 units give 5000 * 1,000,000 / 1e9 = 5 seconds.
  if (durationUnits > 0 && durationUnits < 1e15 && timecodeScale > 0) {
    header.duration = durationUnits * static_cast<double>(timecodeScale) / 1e9;
  }
  // A default duration of 40,000,000 ns gives 25 frames per second.
  if (video->defaultDuration > 0) header.frameRate = 1e9 / static_cast<double>(video->defaultDuration);
  return header;
}

}  // namespace wc
