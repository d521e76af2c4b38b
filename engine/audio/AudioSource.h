#pragma once
// A sound source on a scene object: plays one clip, once or looping, at its own volume.
//
// Scene fields: "clip" (asset name such as "sounds/strike.wav"), "loop", "playOnAwake" (default true, so a
// source meant for code-triggered sounds sets it false), "volume" (0..1), "mute".
// Play restarts the clip from its beginning. Disabling or destroying the source stops it. The global mute
// (AudioSystem::SetMuted) silences the source but it still plays: isPlaying and playCount read the same.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/scene_io/FieldTable.h"

namespace wc {

class AudioClip;

class AudioSource : public Behaviour {
 public:
  AudioSource();
  ~AudioSource() override;

  static void Fields(FieldTable<AudioSource>& t);

  bool playOnAwake = true;

  void Play();
  void Stop();
  bool isPlaying() const;

  const std::string& clip() const { return clipName_; }
  // Changes the clip; a playing source stops. An empty name clears it.
  void SetClip(std::string assetName);
  bool hasClip() const { return clip_ != nullptr; }
  bool loop() const { return loop_; }
  void SetLoop(bool loop) { loop_ = loop; }
  float volume() const { return volume_; }
  void SetVolume(float volume);
  bool mute() const { return mute_; }
  void SetMute(bool mute);

  // Times Play started the clip, and the game time of the last start; headless runs count the same.
  int playCount() const { return playCount_; }
  double lastPlayTime() const { return lastPlayTime_; }

  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void LoadClip();
  std::string Where() const;
  float EffectiveVolume() const { return mute_ ? 0.0f : volume_; }

  std::string clipName_;
  std::shared_ptr<AudioClip> clip_;
  bool loop_ = false;
  float volume_ = 1;
  bool mute_ = false;
  std::uint64_t voice_ = 0;
  int playCount_ = 0;
  double lastPlayTime_ = -1;
  bool loadTried_ = false;
  bool warnedNoClip_ = false;
};

}  // namespace wc
