#include "engine/video/vpx/OpusSound.h"

#include <opus.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <numbers>

namespace wc {
namespace {

constexpr int kOpusRate = 48000;             // what every Opus stream decodes to
constexpr int kMaxFrameSamples = 5760;       // 120 ms at 48 kHz, the longest Opus packet
constexpr int kMaxBadPackets = 16;
constexpr int kResampleHalfTaps = 16;        // input samples on each side at the lower rate

struct OpusHead {
  int channels = 0;
  int preSkip = 0;
  int gainQ8 = 0;
  int mapping = 0;
};

bool ParseHead(const WebmTrack& track, OpusHead& head, std::string& error) {
  const std::vector<std::uint8_t>& p = track.codecPrivate;
  if (p.size() >= 19 && std::equal(p.begin(), p.begin() + 8, "OpusHead")) {
    head.channels = p[9];
    head.preSkip = p[10] | (p[11] << 8);
    head.gainQ8 = static_cast<std::int16_t>(p[16] | (p[17] << 8));
    head.mapping = p[18];
  } else {
    head.channels = track.channels;
    head.preSkip = static_cast<int>(track.codecDelayNs * kOpusRate / 1000000000ull);
  }
  if (head.mapping != 0 || head.channels < 1 || head.channels > 2) {
    error = "unsupported Opus channel layout (" + std::to_string(head.channels) + " channels, mapping " +
            std::to_string(head.mapping) + ")";
    return false;
  }
  return true;
}

struct DecoderFree {
  void operator()(OpusDecoder* d) const { opus_decoder_destroy(d); }
};

// Mixes interleaved frames of `from` channels to `to` channels: averages down, or spreads a mono track over
// both sides 3 dB down each, so it sounds as loud as from one speaker (as the clip tools mix it).
std::vector<float> Remix(const std::vector<float>& in, int from, int to) {
  if (from == to) return in;
  const std::size_t frames = in.size() / static_cast<std::size_t>(from);
  std::vector<float> out(frames * static_cast<std::size_t>(to));
  for (std::size_t f = 0; f < frames; ++f) {
    const float* src = &in[f * from];
    float* dst = &out[f * to];
    if (to == 1) {
      float sum = 0;
      for (int c = 0; c < from; ++c) sum += src[c];
      dst[0] = sum / static_cast<float>(from);
    } else {
      const float spread = from == 1 ? std::numbers::sqrt2_v<float> / 2 : 1.0f;
      for (int c = 0; c < to; ++c) dst[c] = src[std::min(c, from - 1)] * spread;
    }
  }
  return out;
}

// Frames Resample makes of `inFrames`.
std::size_t ResampledFrames(std::size_t inFrames, int fromRate, int toRate) {
  if (fromRate == toRate) return inFrames;
  return static_cast<std::size_t>(std::llround(static_cast<double>(inFrames) * (static_cast<double>(toRate) / fromRate)));
}

// Windowed-sinc resampling of interleaved float frames. The rates' ratio is a fraction toRate/fromRate = L/M in
// lowest terms, so output frame n sits at input position n*M/L, whose fractional part takes one of L values:
// the filter is worked out once per value (a polyphase table), not once per output frame.
std::vector<float> Resample(const std::vector<float>& in, int channels, int fromRate, int toRate) {
  if (fromRate == toRate || in.empty()) return in;
  const std::int64_t g = std::gcd(fromRate, toRate);
  const std::int64_t L = toRate / g, M = fromRate / g;
  const std::size_t inFrames = in.size() / static_cast<std::size_t>(channels);
  const double ratio = static_cast<double>(toRate) / fromRate;
  const std::size_t outFrames = ResampledFrames(inFrames, fromRate, toRate);
  const double cutoff = std::min(1.0, ratio);  // below the lower rate's Nyquist frequency
  const double halfWidth = kResampleHalfTaps / cutoff;
  const int reach = static_cast<int>(std::ceil(halfWidth));
  const int taps = 2 * reach;  // input frames floor(t) - reach + 1 .. floor(t) + reach
  // Phases beyond this are rounded to the nearest of this many (rates with no small common divisor).
  constexpr std::int64_t kMaxPhases = 4096;
  const std::int64_t phases = std::min(L, kMaxPhases);
  std::vector<float> table(static_cast<std::size_t>(phases * taps));
  for (std::int64_t ph = 0; ph < phases; ++ph) {
    const double frac = static_cast<double>(ph) / static_cast<double>(phases);
    double sum = 0;
    float* w = &table[static_cast<std::size_t>(ph * taps)];
    for (int j = 0; j < taps; ++j) {
      const double x = static_cast<double>(j - reach + 1) - frac;
      double weight = 0;
      if (std::abs(x) < halfWidth) {
        const double arg = std::numbers::pi * cutoff * x;
        const double sinc = std::abs(arg) < 1e-9 ? 1.0 : std::sin(arg) / arg;
        weight = sinc * (0.42 + 0.5 * std::cos(std::numbers::pi * x / halfWidth) +
                         0.08 * std::cos(2 * std::numbers::pi * x / halfWidth));  // Blackman
      }
      w[j] = static_cast<float>(weight);
      sum += weight;
    }
    // Normalised, so a steady level passes unchanged.
    for (int j = 0; j < taps; ++j) w[j] = static_cast<float>(w[j] / sum);
  }
  std::vector<float> out(outFrames * static_cast<std::size_t>(channels));
  for (std::size_t n = 0; n < outFrames; ++n) {
    const std::int64_t pos = static_cast<std::int64_t>(n) * M;  // input position times L
    const std::int64_t base = pos / L;
    const std::int64_t ph = phases == L ? pos % L : std::min(phases - 1, (pos % L) * phases / L);
    const float* w = &table[static_cast<std::size_t>(ph * taps)];
    const std::int64_t first = base - reach + 1;
    for (int c = 0; c < channels; ++c) {
      float acc = 0;
      for (int j = 0; j < taps; ++j) {
        const std::int64_t k = first + j;
        if (k >= 0 && k < static_cast<std::int64_t>(inFrames)) acc += w[j] * in[static_cast<std::size_t>(k) * channels + c];
      }
      out[n * channels + c] = acc;
    }
  }
  return out;
}

}  // namespace

bool IsOpusTrack(const WebmTrack& track) { return track.codec == "A_OPUS"; }

namespace {

// The frames opus_decode_float gives for one packet, or its error, without decoding it: the decoder parses
// the packet (the same opus_packet_parse), refuses one longer than its buffer, and then makes exactly the
// samples the packet's table of contents says; an empty packet is concealment, as long as the buffer.
int PacketFrames(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return kMaxFrameSamples;
  unsigned char toc = 0;
  const unsigned char* frames[48];
  opus_int16 sizes[48];
  int payloadOffset = 0;
  const int count = opus_packet_parse(data, static_cast<opus_int32>(size), &toc, frames, sizes, &payloadOffset);
  if (count < 0) return count;
  const int samples = count * opus_packet_get_samples_per_frame(data, kOpusRate);
  return samples > kMaxFrameSamples ? OPUS_BUFFER_TOO_SMALL : samples;
}

// The track's sound at 48 kHz in its own channels, pre-skip and trailing discards gone, cut to `maxSeconds`:
// decoded into `pcm`, or with `pcm` null only counted (`frames`), packet by packet as the decoder would take
// them, so a damaged packet is dropped, and a damaged track refused, exactly as when decoding.
bool DecodeAtOpusRate(const WebmFile& file, int rate, int channels, double maxSeconds, OpusHead& head,
                      std::vector<float>* pcm, std::size_t& frames, std::string& error) {
  frames = 0;
  if (!file.hasSound || !IsOpusTrack(file.sound)) {
    error = "no sound stream";
    return false;
  }
  if (rate < 8000 || rate > 192000 || channels < 1 || channels > 8) {
    error = "unsupported output layout " + std::to_string(rate) + " Hz x " + std::to_string(channels);
    return false;
  }
  if (!ParseHead(file.sound, head, error)) return false;
  int rc = OPUS_OK;
  std::unique_ptr<OpusDecoder, DecoderFree> decoder(opus_decoder_create(kOpusRate, head.channels, &rc));
  if (!decoder || rc != OPUS_OK) {
    error = std::string("cannot start the Opus decoder: ") + opus_strerror(rc);
    return false;
  }
  if (head.gainQ8 != 0) opus_decoder_ctl(decoder.get(), OPUS_SET_GAIN(head.gainQ8));

  const std::size_t maxFrames = static_cast<std::size_t>(maxSeconds * kOpusRate) + static_cast<std::size_t>(head.preSkip);
  std::vector<float> chunk(pcm ? static_cast<std::size_t>(kMaxFrameSamples) * head.channels : 0);
  std::size_t decoded = 0;  // frames kept so far, pre-skip included
  int badPackets = 0;
  for (const WebmPacket& packet : file.sound.packets) {
    if (decoded >= maxFrames) break;
    const std::uint8_t* data = file.bytes.data() + packet.offset;
    int got = pcm ? opus_decode_float(decoder.get(), data, static_cast<opus_int32>(packet.size), chunk.data(),
                                      kMaxFrameSamples, 0)
                  : PacketFrames(data, packet.size);
    if (got < 0) {
      if (++badPackets > kMaxBadPackets) {
        error = std::string("too many damaged sound packets: ") + opus_strerror(got);
        return false;
      }
      continue;
    }
    badPackets = 0;
    std::size_t keep = static_cast<std::size_t>(got);
    if (packet.discardNs > 0) {
      const auto drop = static_cast<std::size_t>(packet.discardNs * kOpusRate / 1000000000);
      keep -= std::min(keep, drop);
    }
    decoded += keep;
    if (pcm) pcm->insert(pcm->end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(keep * head.channels));
  }
  const std::size_t skip = std::min(decoded, static_cast<std::size_t>(head.preSkip));
  frames = std::min(decoded - skip, static_cast<std::size_t>(maxSeconds * kOpusRate));
  if (pcm) {
    pcm->erase(pcm->begin(), pcm->begin() + static_cast<std::ptrdiff_t>(skip * head.channels));
    pcm->resize(frames * head.channels);
  }
  if (frames == 0) {
    error = "the sound stream holds no samples";
    return false;
  }
  return true;
}

}  // namespace

bool DecodeOpusTrack(const WebmFile& file, int rate, int channels, double maxSeconds, std::vector<std::int16_t>& samples,
                     std::string& error) {
  samples.clear();
  OpusHead head;
  std::vector<float> pcm;
  std::size_t frames = 0;
  if (!DecodeAtOpusRate(file, rate, channels, maxSeconds, head, &pcm, frames, error)) return false;
  std::vector<float> out = Resample(Remix(pcm, head.channels, channels), channels, kOpusRate, rate);
  samples.resize(out.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    samples[i] = static_cast<std::int16_t>(std::clamp(std::lround(out[i] * 32767.0f), -32768L, 32767L));
  }
  return true;
}

bool MeasureOpusTrack(const WebmFile& file, int rate, int channels, double maxSeconds, std::size_t& frames,
                      std::string& error) {
  OpusHead head;
  std::size_t opusFrames = 0;
  frames = 0;
  if (!DecodeAtOpusRate(file, rate, channels, maxSeconds, head, nullptr, opusFrames, error)) return false;
  frames = ResampledFrames(opusFrames, kOpusRate, rate);
  return true;
}

}  // namespace wc
