#pragma once
// The sound output: one device with the game's mixer (engine/audio/Mixer.h) or none, a global mute, and the
// voices that play clips.
//
// Without a device (headless runs, or no sound card) everything still works on the clock: a voice "plays"
// for its clip's length, so game code and tests see the same isPlaying answers either way.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Context.h"
#include "engine/audio/AudioClip.h"

namespace wc {

class SoundDevice;
class WorkQueue;

class AudioSystem {
 public:
  // One per context, made the first time it is asked for.
  using CreatedOnFirstUse = void;
  using VoiceId = std::uint64_t;

  AudioSystem();
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // Opens the sound device unless `headless`. When no device opens, logs one warning and stays silent.
  // Calling it again while started does nothing.
  void Start(bool headless);
  // The same, with the device opened on a work queue: opening a sound server can take a while, and the game
  // need not wait for it. The opened device is taken up on the main thread. Until then, voices play silently
  // on the clock.
  void StartInBackground();
  // Stops every voice, frees the device's copies of the clips and closes the device.
  void Shutdown();
  bool started() const { return started_; }
  // True once the device is open (after StartInBackground: once the opening has been seen to finish).
  bool hasDevice() const { return device_ != nullptr; }
  // False once started with no device and none on its way (a headless run, a machine without sound): nothing
  // played from then on is heard, so a sound need not be decoded to play; its length keeps the clock.
  bool mayHaveDevice() const { return !started_ || device_ || opening_ != nullptr; }

  // Silences every voice without stopping it; voices keep their places and resume audibly on unmute.
  void SetMuted(bool muted);
  bool muted() const { return muted_; }

  // Pauses the device's voices (the application went to the background).
  void SetPaused(bool paused);

  // Clips by asset name ("sounds/strike.wav", relative to the asset folder), loaded once and shared.
  // Null and `error` set when the name is not a plain relative path, or the file is missing or bad.
  std::shared_ptr<AudioClip> LoadClip(const std::string& assetName, std::string& error);

  VoiceId Play(std::shared_ptr<AudioClip> clip, bool loop, float volume);
  void Stop(VoiceId voice);
  void SetVolume(VoiceId voice, float volume);
  // A paused voice keeps its place and counts as playing.
  void SetVoicePaused(VoiceId voice, bool paused);
  bool IsPlaying(VoiceId voice);
  int PlayingVoiceCount();

 private:
  struct Voice {
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    float volume = 1;
    double startTime = 0;
    int channel = -1;  // mixer slot while a device is open
    bool paused = false;
    double pausedAt = 0;
  };
  struct DeviceOpening {
    std::unique_ptr<SoundDevice> device;
    std::string problem;  // why not, when no device opened
  };

  static double Now();
  static DeviceOpening OpenDevice();
  void FinishOpening(DeviceOpening opening);
  // Takes up a background opening that has finished.
  void PollOpening();
  bool MakeDeviceCopy(AudioClip& clip);
  void ForgetFinished();

  // Filled by the opening job; taken on the main thread.
  struct OpeningSlot {
    std::mutex mutex;
    std::optional<DeviceOpening> result;
  };
  // Queues the opening job for `slot`, unless the system was shut down or started again meanwhile.
  void PostOpening(const std::shared_ptr<OpeningSlot>& slot);
  std::shared_ptr<OpeningSlot> opening_;
  std::unique_ptr<WorkQueue> opener_;
  std::unique_ptr<SoundDevice> device_;
  bool started_ = false;
  bool muted_ = false;
  bool warnedNoDevice_ = false;
  std::map<std::string, std::shared_ptr<AudioClip>> clips_;
  std::map<VoiceId, Voice> voices_;
  std::vector<VoiceId> channelOwner_;
  VoiceId nextVoice_ = 1;
};

}  // namespace wc
