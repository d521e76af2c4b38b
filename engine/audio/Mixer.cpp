/*
 * Sums up to kVoices voices into the sound device's 16-bit buffer. Play puts a caller's samples
 * into a slot, and Mix walks the slots block by block, with Accumulate adding each voice, moving
 * it on and clearing it once a one-shot ends. A slot whose samples pointer is null is idle, and
 * every test for a busy slot rests on that. Slots, channel count and volumes are shared by both
 * threads under mutex_, which Mix holds while it fills the whole buffer.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cstring>

namespace wc {
namespace {

// The sum of one block lives on the device thread's stack (SDL gives it 64 KiB): 8 KiB at eight channels.
constexpr std::size_t kBlockFrames = 256;

int ClampVolume(int volume) { return std::clamp(volume, 0, Mixer::kFullVolume); }

}  // namespace

Mixer::Mixer(int channels) : channels_(std::clamp(channels, 1, kMaxChannels)) {}

void Mixer::SetChannels(int channels) {
  std::lock_guard lock(mutex_);
  channels_ = std::clamp(channels, 1, kMaxChannels);
  slots_.fill(Slot{});
}

int Mixer::channels() const {
  std::lock_guard lock(mutex_);
  return channels_;
}

int Mixer::Play(int slot, const std::int16_t* samples, std::size_t frames, bool loop, int volume) {
  if (!samples || frames == 0 || slot < -1 || slot >= kVoices) return -1;
  std::lock_guard lock(mutex_);
  if (slot == -1) {
    auto idle = std::find_if(slots_.begin(), slots_.end(), [](const Slot& s) { return !s.samples; });
    if (idle == slots_.end()) return -1;
    slot = static_cast<int>(idle - slots_.begin());
  }
  // Replacing the whole slot starts the voice at frame 0 and drops any pause left by the voice it
  // cuts.
  slots_[static_cast<std::size_t>(slot)] = Slot{samples, frames, 0, loop, false, ClampVolume(volume)};
  return slot;
}

void Mixer::Halt(int slot) {
  std::lock_guard lock(mutex_);
  if (slot == -1) {
    slots_.fill(Slot{});
  } else if (Valid(slot)) {
    slots_[static_cast<std::size_t>(slot)] = Slot{};
  }
}

void Mixer::HaltSamples(const std::int16_t* samples) {
  if (!samples) return;
  std::lock_guard lock(mutex_);
  for (Slot& s : slots_) {
    if (s.samples == samples) s = Slot{};
  }
}

void Mixer::SetVolume(int slot, int volume) {
  if (!Valid(slot)) return;
  std::lock_guard lock(mutex_);
  slots_[static_cast<std::size_t>(slot)].volume = ClampVolume(volume);
}

void Mixer::SetPaused(int slot, bool paused) {
  if (!Valid(slot)) return;
  std::lock_guard lock(mutex_);
  slots_[static_cast<std::size_t>(slot)].paused = paused;
}

bool Mixer::Playing(int slot) const {
  if (!Valid(slot)) return false;
  std::lock_guard lock(mutex_);
  return slots_[static_cast<std::size_t>(slot)].samples != nullptr;
}

void Mixer::SetMasterVolume(int volume) {
  std::lock_guard lock(mutex_);
  masterVolume_ = ClampVolume(volume);
}

void Mixer::SetAllPaused(bool paused) {
  std::lock_guard lock(mutex_);
  allPaused_ = paused;
}

// Runs with the lock already held by Mix. Each pass stops at the end of the block or of the clip,
// so a short loop wraps within a block: 100 frames in a block of 256 run as 100, 100 and 56.
void Mixer::Accumulate(Slot& s, std::int32_t* sum, std::size_t frames, int gain) const {
  const std::size_t channels = static_cast<std::size_t>(channels_);
  std::size_t done = 0;
  while (done < frames && s.samples) {
    const std::size_t run = std::min(frames - done, s.frames - s.position);
    // A gain of zero skips the sum while the position still moves, which keeps a silenced voice in
    // time.
    if (gain > 0) {
      const std::int16_t* in = s.samples + s.position * channels;
      std::int32_t* to = sum + done * channels;
      for (std::size_t i = 0; i < run * channels; ++i) to[i] += (in[i] * gain) >> kVolumeBits;
    }
    done += run;
    s.position += run;
    if (s.position == s.frames) {
      if (s.loop) {
        s.position = 0;
      } else {
        // Clearing the samples pointer also ends the while loop; the rest of the block gets
        // nothing from this voice.
        s = Slot{};
      }
    }
  }
}

void Mixer::Mix(std::int16_t* out, std::size_t samples) {
  std::int32_t sum[kBlockFrames * kMaxChannels];
  std::lock_guard lock(mutex_);
  const std::size_t channels = static_cast<std::size_t>(channels_);
  const std::size_t frames = samples / channels;
  // A partial frame at the end (never asked for by a device) stays silent.
  std::memset(out, 0, samples * sizeof(std::int16_t));
  // Returning before any slot is touched leaves the zeroed buffer as silence and every position
  // where it was.
  if (allPaused_) return;
  for (std::size_t start = 0; start < frames; start += kBlockFrames) {
    const std::size_t block = std::min(kBlockFrames, frames - start);
    std::fill_n(sum, block * channels, 0);
    for (Slot& s : slots_) {
      if (!s.samples || s.paused) continue;
      // Both factors are at most 4096, so the product fits an int; 2048 and 2048 give 1024, a
      // quarter of full gain.
      Accumulate(s, sum, block, (s.volume * masterVolume_) >> kVolumeBits);
    }
    std::int16_t* to = out + start * channels;
    for (std::size_t i = 0; i < block * channels; ++i) {
      to[i] = static_cast<std::int16_t>(std::clamp(sum[i], -32768, 32767));
    }
  }
}

}  // namespace wc
