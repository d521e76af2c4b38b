// Reads VP8/VP9 clips in WebM with libwebm and libvpx, and their Opus sound with libopus: three small libraries
// with nothing behind them but the C library, loaded as one module when the first clip opens.
#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>

#include <memory>

#include "engine/video/VideoDecoderBackend.h"
#include "engine/video/vpx/OpusSound.h"
#include "engine/video/vpx/WebmDemux.h"
#include "engine/video/vpx/YuvPicture.h"

namespace wc {
namespace {

// Bad packets in a row tolerated before the stream counts as broken.
constexpr int kMaxBadPackets = 16;

// Owns one libvpx decoder state. `open` is set only after vpx_codec_dec_init succeeds, so a
// context whose start failed is freed without vpx_codec_destroy being called on it.
struct CodecContext {
  vpx_codec_ctx_t ctx{};
  bool open = false;
  ~CodecContext() {
    if (open) vpx_codec_destroy(&ctx);
  }
};

// Matches the WebM codec ID exactly and gives null for anything else. Open tests for that null
// before StartCodec, which hands the result straight to libvpx.
vpx_codec_iface_t* InterfaceFor(const std::string& codec) {
  if (codec == "V_VP9") return vpx_codec_vp9_dx();
  if (codec == "V_VP8") return vpx_codec_vp8_dx();
  return nullptr;
}

}  // namespace

// Plays one clip through two picture slots. DecodeNext sends packets until the codec yields a
// picture and puts it in ahead_; PresentAhead moves it to shown_; ConvertShown reads only shown_.
// The picture on show therefore stays available while the next is decoded. Open must succeed
// first; the sound calls work from the same loaded file and do not touch the video position.
class VpxVideoDecoder final : public VideoDecoderBackend {
 public:
  bool Open(const std::filesystem::path& path, std::string& error) override;
  bool isOpen() const override { return open_; }
  // These answer 0 unless open_ is set, because a failed Open can leave file_ partly filled.
  int width() const override { return open_ ? file_.video.width : 0; }
  int height() const override { return open_ ? file_.video.height : 0; }
  double frameRate() const override { return open_ ? frameRate_ : 0; }
  double duration() const override { return open_ ? file_.durationSeconds : 0; }
  // Sound in another codec counts as none, since only Opus can be decoded here.
  bool hasSound() const override { return open_ && file_.hasSound && IsOpusTrack(file_.sound); }
  bool DecodeNext(std::string& error) override;
  double aheadTime() const override { return hasAhead_ ? ahead_.seconds : 0; }
  void PresentAhead() override;
  bool hasShown() const override { return hasShown_; }
  double shownTime() const override { return hasShown_ ? shown_.seconds : 0; }
  bool ConvertShown(int width, int height, std::vector<std::uint8_t>& rgba, std::string& error) override;
  bool Rewind(std::string& error) override;
  bool DecodeSound(int rate, int channels, std::vector<std::int16_t>& samples, std::string& error) override;
  bool MeasureSound(int rate, int channels, std::size_t& frames, std::string& error) override;

 private:
  bool StartCodec(std::string& error);
  // Moves the codec's next finished picture into the ahead slot. False when it has none; `error` set when
  // the picture is one this decoder cannot show.
  bool TakePicture(std::string& error);

  // Holds the whole clip in memory; packets are offsets into its bytes, so it must stay unchanged
  // while decoding.
  WebmFile file_;
  bool open_ = false;
  double frameRate_ = 0;
  std::unique_ptr<CodecContext> codec_;
  std::size_t next_ = 0;     // the next video packet to send
  bool flushed_ = false;     // every packet sent and the codec told so
  // Set at the end of the clip or on a fatal error; DecodeNext then returns false until Rewind or
  // Open starts a new codec.
  bool ended_ = false;
  // libvpx's place among the pictures of the last decode call; null starts from the first.
  vpx_codec_iter_t iter_ = nullptr;
  // Time of the first packet, subtracted from picture times so that the clip starts at 0.
  std::int64_t startNs_ = 0;
  YuvPicture ahead_, shown_;
  bool hasAhead_ = false, hasShown_ = false;
};

// Drops the old state first, so a failed Open leaves the decoder closed. open_ is set last, once
// the size, codec and packets have all been accepted.
bool VpxVideoDecoder::Open(const std::filesystem::path& path, std::string& error) {
  open_ = false;
  hasAhead_ = hasShown_ = false;
  codec_.reset();
  if (!ReadWebmFile(path, file_, error)) return false;
  const WebmTrack& v = file_.video;
  if (v.width <= 0 || v.height <= 0 || v.width > kMaxSide || v.height > kMaxSide) {
    error = "unsupported frame size " + std::to_string(v.width) + "x" + std::to_string(v.height) + " in " + path.string();
    return false;
  }
  if (!InterfaceFor(v.codec)) {
    error = "no decoder for " + (v.codec.empty() ? std::string("an unnamed codec") : v.codec) + " (" + path.string() + ")";
    return false;
  }
  if (!StartCodec(error)) {
    error += " (" + path.string() + ")";
    return false;
  }
  // ReadWebmFile refuses a clip without video packets, so front() exists here.
  startNs_ = v.packets.front().timeNs;
  // The declared frame duration wins: 40,000,000 ns gives 25 frames a second. Without it the rate
  // is the mean over the gaps between packets: 61 packets spanning 2 s have 60 gaps, so 30. A
  // single packet, or times that do not advance, gives 0 for unknown.
  if (v.defaultDurationNs > 0) {
    frameRate_ = 1e9 / static_cast<double>(v.defaultDurationNs);
  } else if (v.packets.size() > 1 && v.packets.back().timeNs > startNs_) {
    frameRate_ = static_cast<double>(v.packets.size() - 1) * 1e9 / static_cast<double>(v.packets.back().timeNs - startNs_);
  } else {
    frameRate_ = 0;
  }
  open_ = true;
  return true;
}

// Builds the new codec completely before replacing the old one, so on failure codec_ and the
// position fields keep their values. On success the packet position, the flags and the iterator
// are reset together, as they all describe the codec just replaced.
bool VpxVideoDecoder::StartCodec(std::string& error) {
  auto codec = std::make_unique<CodecContext>();
  vpx_codec_dec_cfg_t cfg{};
  cfg.threads = 1;  // short clips: one thread keeps the main loop's cost steady and predictable
  cfg.w = static_cast<unsigned>(file_.video.width);
  cfg.h = static_cast<unsigned>(file_.video.height);
  if (vpx_codec_dec_init(&codec->ctx, InterfaceFor(file_.video.codec), &cfg, 0) != VPX_CODEC_OK) {
    error = std::string("cannot start the ") + file_.video.codec + " decoder: " + vpx_codec_error(&codec->ctx);
    return false;
  }
  codec->open = true;
  codec_ = std::move(codec);
  next_ = 0;
  flushed_ = false;
  ended_ = false;
  iter_ = nullptr;
  return true;
}

// False has two meanings, told apart by `error`: still empty when the codec has no picture left,
// set when the picture is refused.
bool VpxVideoDecoder::TakePicture(std::string& error) {
  vpx_image_t* img = vpx_codec_get_frame(&codec_->ctx, &iter_);
  if (!img) return false;
  if (img->fmt != VPX_IMG_FMT_I420 && img->fmt != VPX_IMG_FMT_YV12) {
    error = "cannot convert frames of format " + std::to_string(static_cast<int>(img->fmt));
    return false;
  }
  const int w = static_cast<int>(img->d_w), h = static_cast<int>(img->d_h);
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
    error = "a frame of unsupported size " + std::to_string(w) + "x" + std::to_string(h);
    return false;
  }
  const bool swapped = img->fmt == VPX_IMG_FMT_YV12;
  const std::uint8_t* planes[3] = {img->planes[VPX_PLANE_Y], img->planes[swapped ? VPX_PLANE_V : VPX_PLANE_U],
                                   img->planes[swapped ? VPX_PLANE_U : VPX_PLANE_V]};
  const int strides[3] = {img->stride[VPX_PLANE_Y], img->stride[swapped ? VPX_PLANE_V : VPX_PLANE_U],
                          img->stride[swapped ? VPX_PLANE_U : VPX_PLANE_V]};
  ahead_.Assign(w, h, planes, strides);
  // The tag is the packet's index plus one, so tag 1 means packets[0]. A picture with no tag, or
  // one out of range, gets the clip's start time.
  const auto tag = reinterpret_cast<std::uintptr_t>(img->user_priv);
  const std::int64_t ns = tag > 0 && tag <= file_.video.packets.size() ? file_.video.packets[tag - 1].timeNs : startNs_;
  ahead_.seconds = std::max(0.0, static_cast<double>(ns - startNs_) / 1e9);
  hasAhead_ = true;
  return true;
}

// `error` must be empty on entry, because any text in it after TakePicture is taken as a failure.
// False with `error` still empty is the normal end of the clip. A picture left in the ahead slot
// and never presented is dropped.
bool VpxVideoDecoder::DecodeNext(std::string& error) {
  if (!open_ || ended_) return false;
  hasAhead_ = false;
  int badPackets = 0;
  const std::vector<WebmPacket>& packets = file_.video.packets;
  for (;;) {
    // Pictures already waiting are taken before another packet is sent, since one decode call may
    // yield several or none.
    if (TakePicture(error)) return true;
    if (!error.empty()) {
      ended_ = true;
      return false;
    }
    // The iterator belongs to the last decode call's pictures and must restart before the next
    // call.
    iter_ = nullptr;
    if (flushed_) {
      ended_ = true;
      // Damage found while reading the file is reported only here, after the pictures before it
      // have been delivered.
      if (!file_.damage.empty()) error = "cannot read the file: " + file_.damage;
      return false;
    }
    if (next_ >= packets.size()) {
      flushed_ = true;
      // Null data tells libvpx that the stream is over; the loop then goes round again to collect
      // any pictures it still held.
      vpx_codec_decode(&codec_->ctx, nullptr, 0, nullptr, 0);
      continue;
    }
    const WebmPacket& p = packets[next_++];
    // The packet's place (plus one, so no picture carries a null) comes back with the picture it makes.
    void* tag = reinterpret_cast<void*>(static_cast<std::uintptr_t>(next_));
    if (vpx_codec_decode(&codec_->ctx, file_.bytes.data() + p.offset, static_cast<unsigned>(p.size), tag, 0) !=
        VPX_CODEC_OK) {
      // The 17th failure in a row ends the clip; earlier ones are skipped, and a packet that
      // decodes resets the count.
      if (++badPackets > kMaxBadPackets) {
        error = std::string("too many damaged packets: ") + vpx_codec_error(&codec_->ctx);
        ended_ = true;
        return false;
      }
    } else {
      badPackets = 0;
    }
  }
}

// The swap leaves the old shown picture in ahead_, where the cleared flag hides it until
// TakePicture overwrites it. A second call without a new picture does nothing, so it cannot swap
// the old one back.
void VpxVideoDecoder::PresentAhead() {
  if (!hasAhead_) return;
  std::swap(shown_, ahead_);
  hasAhead_ = false;
  hasShown_ = true;
}

bool VpxVideoDecoder::ConvertShown(int width, int height, std::vector<std::uint8_t>& rgba, std::string& error) {
  if (!hasShown_) {
    error = "no frame decoded yet";
    return false;
  }
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    error = "unsupported output size";
    return false;
  }
  ConvertToRgba(shown_, width, height, rgba);
  return true;
}

// The shown picture and its time are kept, so there is still something to display until the next
// PresentAhead. It also lets decoding resume after the end or an error, as StartCodec clears
// ended_.
bool VpxVideoDecoder::Rewind(std::string& error) {
  if (!open_) return false;
  hasAhead_ = false;
  // Every clip starts on a key frame; a fresh codec state is the cheapest seek there is.
  return StartCodec(error);
}

// Decodes the sound from its start at each call, up to kMaxSoundSeconds, wherever the video
// stands.
bool VpxVideoDecoder::DecodeSound(int rate, int channels, std::vector<std::int16_t>& samples, std::string& error) {
  if (!open_) {
    samples.clear();
    error = "no file open";
    return false;
  }
  return DecodeOpusTrack(file_, rate, channels, kMaxSoundSeconds, samples, error);
}

bool VpxVideoDecoder::MeasureSound(int rate, int channels, std::size_t& frames, std::string& error) {
  frames = 0;
  if (!open_) {
    error = "no file open";
    return false;
  }
  return MeasureOpusTrack(file_, rate, channels, kMaxSoundSeconds, frames, error);
}

}  // namespace wc

// C linkage keeps the symbol name unmangled so it can be looked up in the loaded module, and
// default visibility exports it even when the build hides symbols. The caller owns the returned
// object.
extern "C" __attribute__((visibility("default"))) wc::VideoDecoderBackend* wc_create_video_decoder() {
  return new wc::VpxVideoDecoder();
}
