#pragma once
// The game's mixer: a fixed set of voice slots summed into the sound device's buffer.
//
// The device's thread calls Mix; the game's thread starts, stops and changes voices. Both sides take one lock,
// held by the game only for a slot's worth of work, and Mix neither allocates nor frees: a slot points at
// samples its caller owns, and the caller halts every slot using them (HaltSamples) before it frees them.
// Samples are 16-bit, interleaved in the device's channel count and at its rate (the caller converts them).
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace wc {

class Mixer {
 public:
  static constexpr int kVoices = 32;
  static constexpr int kMaxChannels = 8;
  // Volumes are fractions of kFullVolume (a gain of one).
  static constexpr int kVolumeBits = 12;
  static constexpr int kFullVolume = 1 << kVolumeBits;

  // `channels`: the device's interleaved channel count, 1..kMaxChannels.
  explicit Mixer(int channels = 2);
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // A device tells its channel count once it is open, when its callback already holds the mixer: this sets
  // it, and stops every voice (their samples are laid out for the old count).
  void SetChannels(int channels);
  int channels() const;

  // Starts `frames` frames of `samples` on `slot`, or on the first idle slot when `slot` is -1, cutting what
  // the slot played. Returns the slot, or -1 when every slot is busy (a paused voice counts as busy) or the
  // sound is empty. The new voice starts at `volume`, not paused.
  int Play(int slot, const std::int16_t* samples, std::size_t frames, bool loop, int volume = kFullVolume);
  // Stops the voice on `slot` (-1: every slot).
  void Halt(int slot);
  // Stops every voice playing from `samples`; after it returns, Mix no longer reads them.
  void HaltSamples(const std::int16_t* samples);
  void SetVolume(int slot, int volume);
  // A paused voice keeps its place and stays busy.
  void SetPaused(int slot, bool paused);
  // True while the slot has a voice: playing, paused, or looping.
  bool Playing(int slot) const;

  // Scales every voice; 0 silences them while they go on playing (they keep their places in time).
  void SetMasterVolume(int volume);
  // Holds every voice where it is and outputs silence (the application is in the background); voices paused
  // on their own stay paused after it.
  void SetAllPaused(bool paused);

  // The device's side: fills `samples` 16-bit samples of `out` (whole frames) with the sum of the voices,
  // saturated.
  void Mix(std::int16_t* out, std::size_t samples);

 private:
  struct Slot {
    const std::int16_t* samples = nullptr;  // null: idle
    std::size_t frames = 0;
    std::size_t position = 0;  // in frames
    bool loop = false;
    bool paused = false;
    int volume = kFullVolume;
  };
  bool Valid(int slot) const { return slot >= 0 && slot < kVoices; }
  // Adds up to `frames` frames of the slot into `sum` and moves it on; ends a one-shot at its last frame.
  void Accumulate(Slot& s, std::int32_t* sum, std::size_t frames, int gain) const;

  mutable std::mutex mutex_;
  int channels_;
  std::array<Slot, kVoices> slots_{};
  int masterVolume_ = kFullVolume;
  bool allPaused_ = false;
};

}  // namespace wc
