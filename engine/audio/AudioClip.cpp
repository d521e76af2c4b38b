/*
 * Builds clips of 16-bit interleaved samples at the source's own rate and channel count. LoadWav
 * checks the file, reads it whole and hands the bytes to FromWavBytes, which has SDL decode them
 * and then converts the sample format. FromPcm and Unheard skip decoding and share one layout
 * check. Each way in returns null with a message in error when it refuses its input.
 */
#include "engine/audio/AudioClip.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <fstream>


namespace wc {

// The constructor and destructor live in AudioSystem.cpp, next to the mixer's copy they own.

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::filesystem::path& path, std::string name,
                                              std::string& error) {
  std::error_code ec;
  // With an error code this check does not throw; a missing path and a directory both end here.
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = "file not found: " + path.string();
    return nullptr;
  }
  auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    error = "cannot read " + path.string() + ": " + ec.message();
    return nullptr;
  }
  // Checked before the buffer is allocated, so the file's size cannot drive a huge allocation.
  if (size > kMaxFileBytes) {
    error = "file too large (" + std::to_string(size) + " bytes): " + path.string();
    return nullptr;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  std::ifstream in(path, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    error = "cannot read " + path.string();
    return nullptr;
  }
  auto clip = FromWavBytes(bytes, std::move(name), error);
  if (!clip) error += " (" + path.string() + ")";
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromWavBytes(const std::vector<std::uint8_t>& bytes, std::string name,
                                                   std::string& error) {
  // The length test comes first because the comparisons read bytes 0 to 3 and 8 to 11.
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    error = "not a WAV file";
    return nullptr;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) {
    error = std::string("cannot read the WAV data: ") + SDL_GetError();
    return nullptr;
  }
  SDL_AudioSpec spec{};
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  // The 1 makes SDL close rw on success and failure alike, so no path here closes it.
  if (!SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length)) {
    error = std::string("bad WAV data: ") + SDL_GetError();
    return nullptr;
  }
  // SDL owns the decoded buffer; this guard frees it on every return below.
  struct Free {
    Uint8* p;
    ~Free() { SDL_FreeWAV(p); }
  } freeBuffer{buffer};

  if (spec.channels < 1 || spec.channels > 8 || spec.freq < 1000 || spec.freq > 384000) {
    error = "unsupported WAV layout (" + std::to_string(spec.channels) + " channels at " +
            std::to_string(spec.freq) + " Hz)";
    return nullptr;
  }
  // A trailing partial frame is dropped: 16-bit stereo has 4 bytes per frame, so 4410 bytes give
  // 1102 frames and the last 2 bytes are ignored.
  const std::size_t inFrameBytes = static_cast<std::size_t>(SDL_AUDIO_BITSIZE(spec.format) / 8) * spec.channels;
  const std::size_t frames = inFrameBytes ? length / inFrameBytes : 0;
  if (frames == 0) {
    error = "the WAV file holds no samples";
    return nullptr;
  }
  if (static_cast<double>(frames) / spec.freq > kMaxSeconds) {
    error = "the sound is longer than " + std::to_string(static_cast<int>(kMaxSeconds)) + " s";
    return nullptr;
  }

  SDL_AudioCVT cvt;
  // Rate and channel count are the same on both sides, so only the sample format changes and the
  // frame count holds.
  if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, spec.channels, spec.freq) < 0) {
    error = std::string("cannot convert the WAV samples: ") + SDL_GetError();
    return nullptr;
  }
  const std::size_t usedBytes = frames * inFrameBytes;
  // SDL converts in place, so the buffer needs room for the largest intermediate size, len_mult
  // times the input.
  std::vector<Uint8> work(usedBytes * static_cast<std::size_t>(cvt.len_mult > 0 ? cvt.len_mult : 1));
  std::memcpy(work.data(), buffer, usedBytes);
  cvt.buf = work.data();
  cvt.len = static_cast<int>(usedBytes);
  if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
    error = std::string("cannot convert the WAV samples: ") + SDL_GetError();
    return nullptr;
  }
  // len_cvt is set only by a conversion. For 1000 frames of 8-bit mono, 1000 bytes go in and 2000
  // come out, which makes 1000 samples.
  const std::size_t outBytes = cvt.needed ? static_cast<std::size_t>(cvt.len_cvt) : usedBytes;
  std::vector<std::int16_t> samples(outBytes / sizeof(std::int16_t));
  std::memcpy(samples.data(), work.data(), samples.size() * sizeof(std::int16_t));
  return std::make_shared<AudioClip>(std::move(name), std::move(samples), spec.freq, spec.channels);
}

namespace {

// Why `sampleCount` interleaved samples of this layout cannot make a clip; empty when they can.
std::string PcmLayoutProblem(std::size_t sampleCount, int sampleRate, int channels) {
  // Must come first: the checks below divide by the channel count and the rate.
  if (channels < 1 || channels > 8 || sampleRate < 1000 || sampleRate > 384000) return "unsupported sample layout";
  if (sampleCount == 0 || sampleCount % static_cast<std::size_t>(channels) != 0) {
    return "the sample count does not fit the channel count";
  }
  // Exactly the limit passes: 57,600,000 stereo samples at 48000 Hz are 28,800,000 frames, or 600
  // s.
  if (static_cast<double>(sampleCount / static_cast<std::size_t>(channels)) / sampleRate > AudioClip::kMaxSeconds) {
    return "the sound is too long";
  }
  return {};
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromPcm(std::string name, std::vector<std::int16_t> interleaved,
                                              int sampleRate, int channels, std::string& error) {
  if (std::string problem = PcmLayoutProblem(interleaved.size(), sampleRate, channels); !problem.empty()) {
    error = std::move(problem);
    return nullptr;
  }
  return std::make_shared<AudioClip>(std::move(name), std::move(interleaved), sampleRate, channels);
}

std::shared_ptr<AudioClip> AudioClip::Unheard(std::string name, std::size_t frames, int sampleRate, int channels,
                                              std::string& error) {
  // The clamp only keeps this product sensible; the unclamped count goes to the check, so 0 or 9
  // channels are still refused.
  const std::size_t sampleCount = frames * static_cast<std::size_t>(std::clamp(channels, 1, 8));
  if (std::string problem = PcmLayoutProblem(sampleCount, sampleRate, channels); !problem.empty()) {
    error = std::move(problem);
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>(std::move(name), std::vector<std::int16_t>{}, sampleRate, channels);
  // The constructor counts frames from the samples and gets 0 here, so the real count is set
  // afterwards; length() and unheard() depend on it.
  clip->frames_ = frames;
  return clip;
}

}  // namespace wc
