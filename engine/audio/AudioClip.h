#pragma once
// A sound held in memory as 16-bit interleaved PCM at its own rate. The mixer's copy in the device's format
// is made on first play and kept with the clip.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace wc {

class AudioClip {
 public:
  // Longest sound accepted, so a bad header cannot ask for a huge buffer.
  static constexpr double kMaxSeconds = 600.0;
  static constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

  // Reads a WAV file (PCM, float or ADPCM, any rate, mono or stereo). Null and `error` set on failure.
  static std::shared_ptr<AudioClip> LoadWav(const std::filesystem::path& path, std::string name, std::string& error);
  // The same from bytes already in memory.
  static std::shared_ptr<AudioClip> FromWavBytes(const std::vector<std::uint8_t>& bytes, std::string name,
                                                 std::string& error);
  // From decoded samples (a video's sound track); null and `error` set when the layout is wrong.
  static std::shared_ptr<AudioClip> FromPcm(std::string name, std::vector<std::int16_t> interleaved,
                                            int sampleRate, int channels, std::string& error);
  // A sound of `frames` frames whose samples were never made, because no device will play them (a run without
  // sound): it plays on the clock for its length like any other, and holds nothing. Null and `error` set as
  // for FromPcm.
  static std::shared_ptr<AudioClip> Unheard(std::string name, std::size_t frames, int sampleRate, int channels,
                                            std::string& error);

  AudioClip(std::string name, std::vector<std::int16_t> samples, int sampleRate, int channels);
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& name() const { return name_; }
  int sampleRate() const { return sampleRate_; }
  int channels() const { return channels_; }
  std::size_t frames() const { return frames_; }
  double length() const { return static_cast<double>(frames()) / sampleRate_; }
  // Empty for an Unheard clip.
  const std::vector<std::int16_t>& samples() const { return samples_; }
  bool unheard() const { return samples_.empty() && frames_ > 0; }

 private:
  friend class AudioSystem;
  struct DeviceCopy;
  std::string name_;
  std::vector<std::int16_t> samples_;
  int sampleRate_;
  int channels_;
  std::size_t frames_;
  std::unique_ptr<DeviceCopy> device_;  // the mixer's chunk; only while a device is open
};

}  // namespace wc
