// Clips decoded by the browser (the wc_video_browser module of the web build): an HTMLVideoElement per open
// clip, fed from the file's bytes. The element plays on the browser's clock; the player's clock leads it:
// every picture the player shows moves the element to that time if it has drifted, and an element that no
// picture has asked for lately pauses (a paused, stopped or hidden player). The clip's shape comes from its
// WebM header, so it is known when the clip opens. Pictures never come into memory: the renderer copies the
// element into the texture (engine/render/web/ExternalImage.cpp), found in Module.wcVideos by id.
#include <emscripten/emscripten.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/PluginLibrary.h"
#include "engine/video/VideoDecoderBackend.h"
#include "engine/video/WebmHeader.h"

namespace wc {
namespace {

// Headers are read from the first bytes only; the element gets the whole file.
constexpr std::size_t kLargestClip = 64u << 20;
constexpr double kAssumedFrameRate = 30;

// 0 when the browser cannot play the type, else the element's id.
EM_JS(int, wc_video_open, (const unsigned char* bytes, int length, const char* mimeType), {
  var type = UTF8ToString(mimeType);
  var probe = document.createElement('video');
  if (!probe.canPlayType(type)) return 0;
  var page = Module['wcVideoPage'];
  if (!page) {
    page = Module['wcVideoPage'] = {next : 1};
    Module['wcVideos'] = {};
    // An element that no shown picture has asked for lately belongs to a player that stopped showing it.
    setInterval(function() {
      var now = performance.now();
      for (var id in Module['wcVideos']) {
        var v = Module['wcVideos'][id];
        if (!v.paused && now - v.wcAskedAt > 300) v.pause();
      }
    }, 150);
  }
  var id = page.next++;
  var v = document.createElement('video');
  v.muted = true;
  v.playsInline = true;
  v.preload = 'auto';
  v.wcAskedAt = 0;
  v.wcUrl = URL.createObjectURL(new Blob([HEAPU8.slice(bytes, bytes + length)], {type : type}));
  v.src = v.wcUrl;
  v.load();
  Module['wcVideos'][id] = v;
  return id;
});

EM_JS(void, wc_video_close, (int id), {
  var v = Module['wcVideos'] && Module['wcVideos'][id];
  if (!v) return;
  v.pause();
  v.removeAttribute('src');
  v.load();
  URL.revokeObjectURL(v.wcUrl);
  delete Module['wcVideos'][id];
});

// Keeps the element at the shown picture's time, playing. Browsers refuse sound before the player has touched
// the page, and pause an element unmuted without it: it stays muted until then.
EM_JS(void, wc_video_show, (int id, double time, double volume), {
  var v = Module['wcVideos'] && Module['wcVideos'][id];
  if (!v) return;
  v.wcAskedAt = performance.now();
  var activated = !navigator.userActivation || navigator.userActivation.hasBeenActive;
  var muted = !(volume > 0) || !activated;
  if (v.muted != muted) v.muted = muted;
  if (!muted) v.volume = Math.min(1, volume);
  var drift = Math.abs(v.currentTime - time);
  if (v.paused) {
    if (drift > 0.05) v.currentTime = time;
    var playing = v.play();
    if (playing && playing.catch) {
      playing.catch(function() {
        v.muted = true;
        v.play().catch(function() {});
      });
    }
  } else if (drift > 0.25) {
    v.currentTime = time;
  }
});

EM_JS(void, wc_video_rewind, (int id), {
  var v = Module['wcVideos'] && Module['wcVideos'][id];
  if (v) v.currentTime = 0;
});

std::string MimeTypeOf(const WebmHeader& header) {
  std::string codecs;
  if (header.videoCodec == "V_VP9") codecs = "vp9";
  if (header.videoCodec == "V_VP8") codecs = "vp8";
  if (header.videoCodec == "V_AV1") codecs = "av01.0.00M.08";
  return codecs.empty() ? "video/webm" : "video/webm; codecs=\"" + codecs + "\"";
}

class BrowserVideoDecoder final : public VideoDecoderBackend {
 public:
  ~BrowserVideoDecoder() override { Close(); }

  bool Open(const std::filesystem::path& path, std::string& error) override {
    Close();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      error = "cannot open " + path.string();
      return false;
    }
    std::string bytes;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (bytes.size() > kLargestClip) {
      error = path.string() + " is larger than " + std::to_string(kLargestClip >> 20) + " MB";
      return false;
    }
    auto header = ReadWebmHeader(bytes, error);
    if (!header) return false;
    if (header->duration <= 0) {
      error = path.string() + " does not state its length";
      return false;
    }
    if (header->width > kMaxSide || header->height > kMaxSide) {
      error = "the picture size " + std::to_string(header->width) + "x" + std::to_string(header->height) +
              " is larger than " + std::to_string(kMaxSide);
      return false;
    }
    const std::string type = MimeTypeOf(*header);
    element_ = wc_video_open(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
                             type.c_str());
    if (element_ == 0) {
      error = "this browser cannot play " + type;
      return false;
    }
    header_ = *header;
    frameRate_ = header_.frameRate > 0 ? header_.frameRate : kAssumedFrameRate;
    frames_ = static_cast<std::int64_t>(std::floor(header_.duration * frameRate_ + 1e-6));
    Rewind(error);
    return true;
  }

  bool isOpen() const override { return element_ != 0; }
  int width() const override { return header_.width; }
  int height() const override { return header_.height; }
  double frameRate() const override { return frameRate_; }
  double duration() const override { return header_.duration; }
  bool hasSound() const override { return false; }

  // The pictures are the clip's frame times; the element has whichever the browser decoded for each.
  bool DecodeNext(std::string&) override {
    if (!element_ || next_ >= frames_) return false;
    aheadTime_ = static_cast<double>(next_) / frameRate_;
    ++next_;
    return true;
  }
  double aheadTime() const override { return aheadTime_; }
  void PresentAhead() override {
    shownTime_ = aheadTime_;
    shown_ = true;
    wc_video_show(element_, shownTime_, volume_);
  }
  bool hasShown() const override { return shown_; }
  double shownTime() const override { return shownTime_; }

  bool ConvertShown(int, int, std::vector<std::uint8_t>&, std::string& error) override {
    error = "the browser keeps this clip's pictures";
    return false;
  }

  bool Rewind(std::string&) override {
    next_ = 0;
    shown_ = false;
    aheadTime_ = shownTime_ = 0;
    if (element_) wc_video_rewind(element_);
    return element_ != 0;
  }

  bool DecodeSound(int, int, std::vector<std::int16_t>& samples, std::string& error) override {
    samples.clear();
    error = "the clip's sound plays with its pictures";
    return false;
  }

  std::uint32_t externalPicture() const override { return static_cast<std::uint32_t>(element_); }
  // Heard from the next picture on.
  void SetOwnSoundVolume(float volume) override { volume_ = volume; }

 private:
  void Close() {
    if (element_) wc_video_close(element_);
    element_ = 0;
  }

  int element_ = 0;
  WebmHeader header_;
  double frameRate_ = kAssumedFrameRate;
  std::int64_t frames_ = 0;
  std::int64_t next_ = 0;
  double aheadTime_ = 0;
  double shownTime_ = 0;
  bool shown_ = false;
  float volume_ = 0;  // silent until the player says otherwise
};

}  // namespace
}  // namespace wc

extern "C" __attribute__((visibility("default"))) wc::VideoDecoderBackend* wc_create_video_decoder() {
  return new wc::BrowserVideoDecoder();
}
WC_LINKED_MODULE_FUNCTION(wc_video_browser, wc_create_video_decoder)
