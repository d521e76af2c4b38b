#pragma once
// An open SDL sound device whose callback plays one Mixer. Closing it (the destructor) waits for a callback
// under way, so the mixer outlives every call into it.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/Mixer.h"

namespace wc {

class SoundDevice {
 public:
  // Opens the default device for 16-bit samples near 44.1 kHz stereo (rate and channel count are the
  // device's own if it prefers others) and starts it, every voice silent until the mixer's master volume is
  // raised. Null and `error` set when no device opens.
  static std::unique_ptr<SoundDevice> Open(std::string& error);
  ~SoundDevice();
  SoundDevice(const SoundDevice&) = delete;
  SoundDevice& operator=(const SoundDevice&) = delete;

  // Shared so that copies of sounds made for this device can halt their voices when they go.
  const std::shared_ptr<Mixer>& mixer() const { return mixer_; }
  int rate() const { return rate_; }
  int channels() const { return channels_; }
  const std::string& driver() const { return driver_; }

 private:
  SoundDevice() = default;
  std::uint32_t id_ = 0;
  std::shared_ptr<Mixer> mixer_;
  int rate_ = 0;
  int channels_ = 0;
  std::string driver_;
};

}  // namespace wc
