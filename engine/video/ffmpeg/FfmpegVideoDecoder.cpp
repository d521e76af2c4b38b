/*
 * Decodes a video file with FFmpeg one picture at a time, and its sound in one go. Open builds a
 * State holding the file, the codec and two frames: DecodeNext fills `ahead`, whose time the
 * caller can compare with its clock, PresentAhead moves it to `shown`, and ConvertShown turns that
 * into RGBA at the size asked for. Once DecodeNext has reported the end it keeps returning false
 * until Rewind or a new Open. DecodeSound opens the file a second time, so it leaves the position
 * of the video untouched.
 */
#include "engine/video/VideoDecoderBackend.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

namespace wc {
namespace {

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof(text));
  return text;
}

// Bad packets in a row tolerated before the stream counts as broken.
constexpr int kMaxBadPackets = 16;

// FFmpeg's free functions take the address of a pointer and null it; here that is the deleter's
// own copy. This one also closes the file.
struct FormatCloser {
  void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecCloser {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwrFree {
  void operator()(SwrContext* s) const { swr_free(&s); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecCloser>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;

FormatPtr OpenFormat(const std::filesystem::path& path, std::string& error) {
  // FFmpeg's own messages would go to standard error, hundreds per damaged file; the callers log one line
  // of their own for each failure instead.
  static std::once_flag quiet;
  // The log level is global to the process, so it is set a single time and not again with each
  // file.
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
  AVFormatContext* raw = nullptr;
  int rc = avformat_open_input(&raw, path.c_str(), nullptr, nullptr);
  if (rc < 0) {
    error = "cannot open " + path.string() + ": " + AvError(rc);
    return nullptr;
  }
  // Owned only from here on: a failed avformat_open_input has already freed its context. A failure
  // below now closes the file through the deleter.
  FormatPtr format(raw);
  rc = avformat_find_stream_info(format.get(), nullptr);
  if (rc < 0) {
    error = "cannot read the streams of " + path.string() + ": " + AvError(rc);
    return nullptr;
  }
  return format;
}

// Serves both picture and sound streams. The stream stays owned by its format context, and the
// error carries no path, so Open appends it.
CodecPtr OpenCodec(AVStream* stream, std::string& error) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) {
    error = std::string("no decoder for ") + avcodec_get_name(stream->codecpar->codec_id);
    return nullptr;
  }
  CodecPtr ctx(avcodec_alloc_context3(codec));
  if (!ctx) {
    error = "out of memory";
    return nullptr;
  }
  int rc = avcodec_parameters_to_context(ctx.get(), stream->codecpar);
  if (rc >= 0) {
    ctx->thread_count = 1;  // short clips: one thread keeps the main loop's cost steady and predictable
    // Tells the decoder the unit of packet timestamps; like the thread count, it has to be set
    // before avcodec_open2.
    ctx->pkt_timebase = stream->time_base;
    rc = avcodec_open2(ctx.get(), codec, nullptr);
  }
  if (rc < 0) {
    error = std::string("cannot start the ") + codec->name + " decoder: " + AvError(rc);
    return nullptr;
  }
  return ctx;
}

}  // namespace

// Reads one video file with FFmpeg: the first video stream's frames in order, converted to RGBA at any size,
// and the first sound stream decoded whole. One decoder per open file.
class FfmpegVideoDecoder final : public VideoDecoderBackend {
 public:
  bool Open(const std::filesystem::path& path, std::string& error) override;
  bool isOpen() const override;
  int width() const override;
  int height() const override;
  double frameRate() const override;
  double duration() const override;
  bool hasSound() const override;
  bool DecodeNext(std::string& error) override;
  double aheadTime() const override;
  void PresentAhead() override;
  bool hasShown() const override;
  double shownTime() const override;
  bool ConvertShown(int width, int height, std::vector<std::uint8_t>& rgba, std::string& error) override;
  bool Rewind(std::string& error) override;
  bool DecodeSound(int rate, int channels, std::vector<std::int16_t>& samples, std::string& error) override;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

// Everything tied to one open file, replaced as a whole by Open. `stream` is borrowed from
// `format`, and members are destroyed in reverse order, so the codec goes before the format.
struct FfmpegVideoDecoder::State {
  std::filesystem::path path;
  FormatPtr format;
  CodecPtr codec;
  AVStream* stream = nullptr;
  int streamIndex = -1;
  PacketPtr packet{av_packet_alloc()};
  FramePtr ahead{av_frame_alloc()};
  FramePtr shown{av_frame_alloc()};
  bool hasAhead = false;
  bool hasShown = false;
  bool flushing = false;  // the end of the file was reached; draining the decoder
  bool ended = false;
  // The stream's own start time, subtracted in Seconds so that a clip whose timestamps begin late
  // still starts at 0.
  double startSeconds = 0;
  SwsContext* sws = nullptr;
  bool hasSound = false;

  ~State() { sws_freeContext(sws); }

  // Converts a timestamp to seconds from the clip's start. With a time base of 1/1000, a timestamp
  // of 1540 and a start of 1.5 s the result is 0.04. A frame without a timestamp, or one before
  // the start, gives 0.
  double Seconds(const AVFrame& f) const {
    std::int64_t ts = f.best_effort_timestamp != AV_NOPTS_VALUE ? f.best_effort_timestamp : f.pts;
    if (ts == AV_NOPTS_VALUE) return 0;
    return std::max(0.0, ts * av_q2d(stream->time_base) - startSeconds);
  }
};

bool FfmpegVideoDecoder::Open(const std::filesystem::path& path, std::string& error) {
  // The old file is closed first and the new State is stored only at the end, so a failed Open
  // leaves the decoder closed, not on the previous file.
  s_.reset();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = "file not found: " + path.string();
    return false;
  }
  auto state = std::make_unique<State>();
  state->path = path;
  if (!state->packet || !state->ahead || !state->shown) {
    error = "out of memory";
    return false;
  }
  state->format = OpenFormat(path, error);
  if (!state->format) return false;
  int index = av_find_best_stream(state->format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (index < 0) {
    error = "no video stream in " + path.string();
    return false;
  }
  state->streamIndex = index;
  state->stream = state->format->streams[index];
  const AVCodecParameters* par = state->stream->codecpar;
  // Refuses the size before a codec is started. DecodeNext checks again on each frame, because a
  // stream can change its size midway.
  if (par->width <= 0 || par->height <= 0 || par->width > kMaxSide || par->height > kMaxSide) {
    error = "unsupported frame size " + std::to_string(par->width) + "x" + std::to_string(par->height) + " in " +
            path.string();
    return false;
  }
  state->codec = OpenCodec(state->stream, error);
  if (!state->codec) {
    error += " (" + path.string() + ")";
    return false;
  }
  if (state->stream->start_time != AV_NOPTS_VALUE) {
    state->startSeconds = state->stream->start_time * av_q2d(state->stream->time_base);
  }
  // Records just that a sound stream exists; whether it can be decoded shows in DecodeSound.
  state->hasSound = av_find_best_stream(state->format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
  // Only the video stream's packets are wanted while playing; the sound track is read on its own.
  for (unsigned i = 0; i < state->format->nb_streams; ++i) {
    if (static_cast<int>(i) != index) state->format->streams[i]->discard = AVDISCARD_ALL;
  }
  s_ = std::move(state);
  return true;
}

bool FfmpegVideoDecoder::isOpen() const { return s_ != nullptr; }
int FfmpegVideoDecoder::width() const { return s_ ? s_->stream->codecpar->width : 0; }
int FfmpegVideoDecoder::height() const { return s_ ? s_->stream->codecpar->height : 0; }
bool FfmpegVideoDecoder::hasSound() const { return s_ && s_->hasSound; }

double FfmpegVideoDecoder::frameRate() const {
  if (!s_) return 0;
  // The average rate is preferred and the stream's base rate is the fallback. A rate of 30000/1001
  // comes out as about 29.97.
  AVRational r = s_->stream->avg_frame_rate.num > 0 ? s_->stream->avg_frame_rate : s_->stream->r_frame_rate;
  return r.num > 0 && r.den > 0 ? av_q2d(r) : 0;
}

double FfmpegVideoDecoder::duration() const {
  if (!s_) return 0;
  // The stream's length counts in its own time base, the container's in microseconds: 12,480,000
  // there means 12.48 seconds.
  if (s_->stream->duration != AV_NOPTS_VALUE && s_->stream->duration > 0) {
    return s_->stream->duration * av_q2d(s_->stream->time_base);
  }
  if (s_->format->duration != AV_NOPTS_VALUE && s_->format->duration > 0) {
    return static_cast<double>(s_->format->duration) / AV_TIME_BASE;
  }
  return 0;
}

// Leaves the next picture in `ahead` and returns true. False with `error` untouched is the normal
// end of the stream; a failure also fills `error`.
bool FfmpegVideoDecoder::DecodeNext(std::string& error) {
  if (!s_ || s_->ended) return false;
  State& s = *s_;
  // A picture that was decoded but never presented is dropped here.
  av_frame_unref(s.ahead.get());
  s.hasAhead = false;
  int badPackets = 0;
  for (;;) {
    // Asks for a frame before feeding a packet, since one packet may yield no frame or several.
    // EAGAIN means the decoder is empty and wants input, which leads to the read below.
    int rc = avcodec_receive_frame(s.codec.get(), s.ahead.get());
    if (rc == 0) {
      if (s.ahead->width <= 0 || s.ahead->height <= 0 || s.ahead->width > kMaxSide || s.ahead->height > kMaxSide) {
        error = "a frame of unsupported size " + std::to_string(s.ahead->width) + "x" +
                std::to_string(s.ahead->height);
        av_frame_unref(s.ahead.get());
        s.ended = true;
        return false;
      }
      s.hasAhead = true;
      return true;
    }
    if (rc == AVERROR_EOF) {
      s.ended = true;
      return false;
    }
    if (rc != AVERROR(EAGAIN)) {
      error = "cannot decode a frame: " + AvError(rc);
      s.ended = true;
      return false;
    }
    if (s.flushing) {
      s.ended = true;  // a decoder that asks for more input after the flush has nothing left
      return false;
    }
    rc = av_read_frame(s.format.get(), s.packet.get());
    if (rc < 0) {
      if (rc != AVERROR_EOF && !s.format->pb->eof_reached) {
        error = "cannot read the file: " + AvError(rc);
      }
      // The null packet starts draining: decoders hold back frames for reordering, and these last
      // ones come out on the next rounds. A failed read takes the same path as the end of the
      // file.
      s.flushing = true;
      avcodec_send_packet(s.codec.get(), nullptr);
      continue;
    }
    if (s.packet->stream_index == s.streamIndex) {
      rc = avcodec_send_packet(s.codec.get(), s.packet.get());
      if (rc < 0 && rc != AVERROR(EAGAIN)) {
        // Counts bad packets in a row within this call, so the 17th ends the stream; a packet the
        // decoder accepts sets the count back to 0.
        if (++badPackets > kMaxBadPackets) {
          error = "too many damaged packets: " + AvError(rc);
          av_packet_unref(s.packet.get());
          s.ended = true;
          return false;
        }
      } else {
        badPackets = 0;
      }
    }
    // The one packet is reused for each read, so its data is released first.
    av_packet_unref(s.packet.get());
  }
}

// 0 also stands for no picture waiting, so the result of DecodeNext has to tell the two apart.
double FfmpegVideoDecoder::aheadTime() const { return s_ && s_->hasAhead ? s_->Seconds(*s_->ahead) : 0; }

void FfmpegVideoDecoder::PresentAhead() {
  if (!s_ || !s_->hasAhead) return;
  // Must come before the move, which overwrites the target without releasing it and would leak the
  // old picture. The move hands over the buffers without copying pixels.
  av_frame_unref(s_->shown.get());
  av_frame_move_ref(s_->shown.get(), s_->ahead.get());
  s_->hasAhead = false;
  s_->hasShown = true;
}

bool FfmpegVideoDecoder::hasShown() const { return s_ && s_->hasShown; }
double FfmpegVideoDecoder::shownTime() const { return s_ && s_->hasShown ? s_->Seconds(*s_->shown) : 0; }

bool FfmpegVideoDecoder::ConvertShown(int width, int height, std::vector<std::uint8_t>& rgba, std::string& error) {
  if (!s_ || !s_->hasShown) {
    error = "no frame decoded yet";
    return false;
  }
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    error = "unsupported output size";
    return false;
  }
  const AVFrame& f = *s_->shown;
  // Reuses the scaler while sizes and format stay the same; otherwise the old one is freed and a
  // new one returned, so the result must replace the stored pointer.
  s_->sws = sws_getCachedContext(s_->sws, f.width, f.height, static_cast<AVPixelFormat>(f.format), width, height,
                                 AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!s_->sws) {
    error = std::string("cannot convert frames of format ") +
            (av_get_pix_fmt_name(static_cast<AVPixelFormat>(f.format)) ? av_get_pix_fmt_name(static_cast<AVPixelFormat>(f.format)) : "?");
    return false;
  }
  // The cast makes the whole product size_t arithmetic. Rows are packed without padding: 1920x1080
  // needs 1920 * 1080 * 4 = 8,294,400 bytes.
  rgba.resize(static_cast<std::size_t>(width) * height * 4);
  std::uint8_t* dst[4] = {rgba.data(), nullptr, nullptr, nullptr};
  int dstStride[4] = {width * 4, 0, 0, 0};
  int rows = sws_scale(s_->sws, f.data, f.linesize, 0, f.height, dst, dstStride);
  if (rows != height) {
    error = "frame conversion failed";
    return false;
  }
  return true;
}

// Goes back to the first picture for a loop or restart. `ahead` is emptied, so DecodeNext must run
// before anything can be presented, while `shown` survives and can still be converted.
bool FfmpegVideoDecoder::Rewind(std::string& error) {
  if (!s_) return false;
  State& s = *s_;
  av_frame_unref(s.ahead.get());
  s.hasAhead = false;
  s.flushing = false;
  s.ended = false;
  std::int64_t target = s.stream->start_time != AV_NOPTS_VALUE ? s.stream->start_time : 0;
  // The target is in the stream's time base because a stream index is given; the backward flag
  // settles on a keyframe at or before it.
  int rc = av_seek_frame(s.format.get(), s.streamIndex, target, AVSEEK_FLAG_BACKWARD);
  if (rc >= 0) {
    // Discards frames from the old position and takes the decoder out of draining; without this it
    // would go on reporting the end.
    avcodec_flush_buffers(s.codec.get());
    return true;
  }
  // A container that cannot seek is read again from the top.
  std::filesystem::path path = s.path;
  bool hadShown = s.hasShown;
  // Open destroys the State, so the shown picture is parked here and the path was copied above.
  // Afterwards `s` refers to a destroyed object, hence the use of s_ below. If Open fails, the
  // decoder stays closed.
  FramePtr keep(av_frame_alloc());
  if (keep && hadShown) av_frame_move_ref(keep.get(), s.shown.get());
  if (!Open(path, error)) return false;
  if (keep && hadShown) {
    av_frame_move_ref(s_->shown.get(), keep.get());
    s_->hasShown = true;
  }
  return true;
}

// Decodes the whole sound track to interleaved 16-bit samples at the given rate and channel count.
// On failure `samples` may hold a partial result.
bool FfmpegVideoDecoder::DecodeSound(int rate, int channels, std::vector<std::int16_t>& samples, std::string& error) {
  samples.clear();
  if (!s_) {
    error = "no file open";
    return false;
  }
  FormatPtr format = OpenFormat(s_->path, error);
  if (!format) return false;
  int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (index < 0) {
    error = "no sound stream";
    return false;
  }
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    if (static_cast<int>(i) != index) format->streams[i]->discard = AVDISCARD_ALL;
  }
  CodecPtr codec = OpenCodec(format->streams[index], error);
  if (!codec) return false;

  AVChannelLayout inLayout{};
  // Some streams give a channel count but no order; the usual layout for that count is assumed,
  // with at least one channel.
  if (codec->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC && codec->ch_layout.nb_channels > 0) {
    av_channel_layout_copy(&inLayout, &codec->ch_layout);
  } else {
    av_channel_layout_default(&inLayout, std::max(1, codec->ch_layout.nb_channels));
  }
  AVChannelLayout outLayout{};
  av_channel_layout_default(&outLayout, channels);
  SwrContext* rawSwr = nullptr;
  int rc = swr_alloc_set_opts2(&rawSwr, &outLayout, AV_SAMPLE_FMT_S16, rate, &inLayout, codec->sample_fmt,
                               codec->sample_rate, 0, nullptr);
  std::unique_ptr<SwrContext, SwrFree> swr(rawSwr);
  av_channel_layout_uninit(&inLayout);
  av_channel_layout_uninit(&outLayout);
  if (rc < 0 || !swr || (rc = swr_init(swr.get())) < 0) {
    error = "cannot convert the sound: " + AvError(rc);
    return false;
  }

  // Counts single values, not frames: at 48,000 Hz with 2 channels, one second is 96,000.
  // Multiplying by the channels last keeps the cap at whole frames.
  const std::size_t maxSamples = static_cast<std::size_t>(kMaxSoundSeconds * rate) * channels;
  PacketPtr packet(av_packet_alloc());
  FramePtr frame(av_frame_alloc());
  if (!packet || !frame) {
    error = "out of memory";
    return false;
  }
  std::vector<std::int16_t> chunk;
  // Resamples one block and adds it to `samples`. A null input with count 0 draws out what the
  // resampler still holds.
  auto append = [&](const std::uint8_t** in, int inCount) -> bool {
    int room = swr_get_out_samples(swr.get(), inCount);
    if (room < 0) return false;
    // One frame more than the estimate, matching the room + 1 passed to swr_convert: with room
    // 1024 and 2 channels, 2050 values hold 1025 frames.
    chunk.resize(static_cast<std::size_t>(room) * channels + channels);
    std::uint8_t* out[1] = {reinterpret_cast<std::uint8_t*>(chunk.data())};
    int got = swr_convert(swr.get(), out, room + 1, in, inCount);
    if (got < 0) return false;
    // Cuts the block at the cap, which also keeps this subtraction from going below zero next
    // time. With a cap of 96,000 and 95,000 held, 1,000 of 2,048 new values are kept.
    std::size_t n = std::min(static_cast<std::size_t>(got) * channels, maxSamples - samples.size());
    samples.insert(samples.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
    return true;
  };
  // Takes all frames the decoder has ready, stopping early at the cap. False means the resampler
  // failed; a decoding error merely ends the loop.
  auto drain = [&]() -> bool {
    while ((rc = avcodec_receive_frame(codec.get(), frame.get())) == 0) {
      bool ok = append(const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
      av_frame_unref(frame.get());
      if (!ok) return false;
      if (samples.size() >= maxSamples) return true;
    }
    return true;
  };
  // Never reset, so unlike in DecodeNext this counts bad packets over the whole track.
  int badPackets = 0;
  while (samples.size() < maxSamples && av_read_frame(format.get(), packet.get()) >= 0) {
    if (packet->stream_index == index) {
      rc = avcodec_send_packet(codec.get(), packet.get());
      if (rc < 0 && rc != AVERROR(EAGAIN) && ++badPackets > kMaxBadPackets) {
        av_packet_unref(packet.get());
        error = "too many damaged sound packets: " + AvError(rc);
        return false;
      }
      if (!drain()) {
        av_packet_unref(packet.get());
        error = "cannot convert the sound";
        return false;
      }
    }
    av_packet_unref(packet.get());
  }
  // Order matters: the decoder gives up its delayed frames first, then the resampler its own tail,
  // which is skipped once the cap is reached.
  avcodec_send_packet(codec.get(), nullptr);
  if (!drain() || (samples.size() < maxSamples && !append(nullptr, 0))) {
    error = "cannot convert the sound";
    return false;
  }
  if (samples.empty()) {
    error = "the sound stream holds no samples";
    return false;
  }
  samples.resize(samples.size() - samples.size() % static_cast<std::size_t>(channels));
  return true;
}

}  // namespace wc

// C linkage keeps the symbol name unmangled and the attribute exports it, so it can be looked up
// by name in a shared library. The new decoder has no file open and belongs to the caller.
extern "C" __attribute__((visibility("default"))) wc::VideoDecoderBackend* wc_create_video_decoder() {
  return new wc::FfmpegVideoDecoder();
}
