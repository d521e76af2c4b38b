#pragma once
// A WebM file read whole into memory and split into its tracks' packets, with libwebm's parser. The clips the
// game plays are a few tens of kilobytes, so holding every packet costs less than seeking in the file would.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace wc {

struct WebmPacket {
  std::size_t offset = 0;     // into WebmFile::bytes
  std::size_t size = 0;
  std::int64_t timeNs = 0;    // cluster time plus block time, in nanoseconds
  std::int64_t discardNs = 0; // sound to drop from the end of this packet's output (the track's last one)
};

struct WebmTrack {
  std::uint64_t number = 0;
  std::string codec;                  // Matroska codec id: "V_VP9", "A_OPUS"...
  std::vector<std::uint8_t> codecPrivate;
  std::uint64_t codecDelayNs = 0;
  std::uint64_t defaultDurationNs = 0;
  int width = 0, height = 0;          // video tracks
  double sampleRate = 0;              // sound tracks
  int channels = 0;
  std::vector<WebmPacket> packets;
};

struct WebmFile {
  std::vector<std::uint8_t> bytes;
  double durationSeconds = 0;  // from the segment's info; 0 when absent
  bool hasVideo = false, hasSound = false;
  WebmTrack video;             // the first video track
  WebmTrack sound;             // the first sound track
  // Set when the file stops parsing after its first packets (cut short or damaged there): the packets read
  // before it still play, then this is the decoding error.
  std::string damage;
};

// Files larger than this are refused: a clip is an ad or a trailer, not a film.
inline constexpr std::uintmax_t kMaxWebmBytes = 64u << 20;

// False and `error` set when the file cannot be read, is not WebM/Matroska, or holds no video packet.
bool ReadWebmFile(const std::filesystem::path& path, WebmFile& file, std::string& error);

}  // namespace wc
