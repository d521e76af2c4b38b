#pragma once
// Reads one video file: the first video stream's frames in order, converted to RGBA at any size, and the first
// sound stream decoded whole (or only measured). The decoding itself is libvpx's and libopus's, in a module
// loaded when the first clip opens (an ad with a clip shows, or a panel with a clip opens), not before. One
// decoder per open file.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/video/VideoDecoderBackend.h"

namespace wc {

class VideoDecoder {
 public:
  // Frames larger than this on either side are refused, so a bad header cannot ask for a huge buffer.
  static constexpr int kMaxSide = VideoDecoderBackend::kMaxSide;
  // Sound tracks are decoded up to this length; longer ones are cut.
  static constexpr double kMaxSoundSeconds = VideoDecoderBackend::kMaxSoundSeconds;

  VideoDecoder();
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  // False and `error` set when the file cannot be read or holds no decodable video stream, or when the
  // decoding module cannot be loaded.
  bool Open(const std::filesystem::path& path, std::string& error);
  bool isOpen() const;

  int width() const;
  int height() const;
  double frameRate() const;   // frames per second, from the container (0 when unknown)
  double duration() const;    // seconds, from the container (0 when unknown)
  bool hasSound() const;

  // Decodes the next frame into the "ahead" slot. False at the end of the stream or on a decoding error
  // (then `error` is set and later calls keep returning false until Rewind).
  bool DecodeNext(std::string& error);
  double aheadTime() const;  // presentation time in seconds of the frame in the ahead slot
  // Makes the ahead frame the shown one.
  void PresentAhead();
  bool hasShown() const;
  double shownTime() const;
  // Converts the shown frame to RGBA8 rows of `width` x `height` (scaled when it differs from the clip).
  bool ConvertShown(int width, int height, std::vector<std::uint8_t>& rgba, std::string& error);

  // Back to the first frame.
  bool Rewind(std::string& error);

  // The whole sound track as 16-bit interleaved samples at `rate` Hz with `channels` channels.
  bool DecodeSound(int rate, int channels, std::vector<std::int16_t>& samples, std::string& error);
  // How many frames DecodeSound would give (false where it would fail), without making them.
  bool MeasureSound(int rate, int channels, std::size_t& frames, std::string& error);

  // Non-zero when the pictures stay with the decoder (the browser's video element); see VideoDecoderBackend.
  std::uint32_t externalPicture() const;
  void SetOwnSoundVolume(float volume);

 private:
  std::unique_ptr<VideoDecoderBackend> backend_;
};

}  // namespace wc
