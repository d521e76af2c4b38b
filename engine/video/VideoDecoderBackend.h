#pragma once
// What a video decoding library provides to VideoDecoder. The libvpx one lives in a module of its own
// (engine/video/vpx) so that the codec libraries are only linked when a clip is first opened; the module
// exports one function, kCreateVideoDecoderSymbol, of type CreateVideoDecoderFn.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace wc {

class VideoDecoderBackend {
 public:
  // Frames larger than this on either side are refused, so a bad header cannot ask for a huge buffer.
  static constexpr int kMaxSide = 4096;
  // Sound tracks are decoded up to this length; longer ones are cut.
  static constexpr double kMaxSoundSeconds = 120.0;

  virtual ~VideoDecoderBackend() = default;
  virtual bool Open(const std::filesystem::path& path, std::string& error) = 0;
  virtual bool isOpen() const = 0;
  virtual int width() const = 0;
  virtual int height() const = 0;
  virtual double frameRate() const = 0;
  virtual double duration() const = 0;
  virtual bool hasSound() const = 0;
  virtual bool DecodeNext(std::string& error) = 0;
  virtual double aheadTime() const = 0;
  virtual void PresentAhead() = 0;
  virtual bool hasShown() const = 0;
  virtual double shownTime() const = 0;
  virtual bool ConvertShown(int width, int height, std::vector<std::uint8_t>& rgba, std::string& error) = 0;
  virtual bool Rewind(std::string& error) = 0;
  virtual bool DecodeSound(int rate, int channels, std::vector<std::int16_t>& samples, std::string& error) = 0;
  // The frame count DecodeSound would give, with its refusals, for a sound that will not be heard.
  virtual bool MeasureSound(int rate, int channels, std::size_t& frames, std::string& error) {
    std::vector<std::int16_t> samples;
    const bool decoded = DecodeSound(rate, channels, samples, error);
    frames = decoded ? samples.size() / static_cast<std::size_t>(channels) : 0;
    return decoded;
  }

  // A backend whose clip plays by itself (a browser's video element) keeps its pictures where they are
  // decoded: externalPicture() names the shown one for UiTextureRegistry::ShowExternal, and ConvertShown is
  // not asked. Its sound plays with it, at SetOwnSoundVolume's volume (0 silences it), and hasSound() is false.
  virtual std::uint32_t externalPicture() const { return 0; }
  virtual void SetOwnSoundVolume(float) {}
};

using CreateVideoDecoderFn = VideoDecoderBackend* (*)();
#ifdef __EMSCRIPTEN__
// On the web the browser's video element decodes (engine/video/web).
inline constexpr const char* kVideoDecoderModule = "wc_video_browser";
#else
inline constexpr const char* kVideoDecoderModule = "wc_video_vpx";
#endif
inline constexpr const char* kCreateVideoDecoderSymbol = "wc_create_video_decoder";

}  // namespace wc
