/*
 * Plays one clip through the AudioSystem and holds the id of its current voice, with 0 for none.
 * The clip loads at Awake or at the first Play, whichever comes first, and loadTried_ limits that
 * to one attempt per clip name. Volume and mute changes reach a sounding voice at once.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace wc {

AudioSource::AudioSource() = default;
AudioSource::~AudioSource() = default;

void AudioSource::Fields(FieldTable<AudioSource>& t) {
  t.Setter<std::string>("clip", [](AudioSource& s, std::string v) { s.SetClip(std::move(v)); });
  // Read only when Play starts a voice, so a sounding one keeps its old setting.
  t.Setter<bool>("loop", [](AudioSource& s, bool v) { s.SetLoop(v); });
  t.Field("playOnAwake", &AudioSource::playOnAwake);
  t.Setter<float>("volume", [](AudioSource& s, float v) { s.SetVolume(v); });
  t.Setter<bool>("mute", [](AudioSource& s, bool v) { s.SetMute(v); });
}

std::string AudioSource::Where() const { return "AudioSource on \"" + gameObject().name + "\""; }

void AudioSource::SetClip(std::string assetName) {
  // Setting the same name again neither cuts off the sound nor retries a failed load.
  if (assetName == clipName_ && loadTried_) return;
  Stop();
  clipName_ = std::move(assetName);
  clip_.reset();
  loadTried_ = false;
  warnedNoClip_ = false;
  // Scene loading sets fields before the object wakes; the clip loads at Awake then.
  if (IsAwake()) LoadClip();
}

void AudioSource::LoadClip() {
  loadTried_ = true;
  if (clipName_.empty()) return;
  std::string error;
  clip_ = Context::Current().Get<AudioSystem>().LoadClip(clipName_, error);
  if (!clip_) Log::Error(Where() + ": cannot load sound clip \"" + clipName_ + "\": " + error);
}

void AudioSource::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  // The system ignores an id it does not hold, so this is harmless while nothing plays; Play
  // passes the stored volume later.
  Context::Current().Get<AudioSystem>().SetVolume(voice_, EffectiveVolume());
}

void AudioSource::SetMute(bool mute) {
  // volume_ is untouched: at 0.6, muting sends 0 and unmuting sends 0.6 again.
  mute_ = mute;
  Context::Current().Get<AudioSystem>().SetVolume(voice_, EffectiveVolume());
}

void AudioSource::Awake() {
  if (!loadTried_) LoadClip();
  if (playOnAwake) Play();
}

void AudioSource::Play() {
  if (!loadTried_) LoadClip();
  if (!isActiveAndEnabled()) {
    Log::Warning(Where() + ": cannot play a disabled audio source");
    return;
  }
  if (!clip_) {
    if (!warnedNoClip_) {
      Log::Warning(Where() + " has no clip to play" + (clipName_.empty() ? "" : " (\"" + clipName_ + "\" did not load)"));
    }
    warnedNoClip_ = true;
    return;
  }
  // Ends the earlier voice first, so a source never sounds twice at once.
  Context::Current().Get<AudioSystem>().Stop(voice_);
  voice_ = Context::Current().Get<AudioSystem>().Play(clip_, loop_, EffectiveVolume());
  ++playCount_;
  lastPlayTime_ = Context::HasInCurrent<Engine>() ? Context::Current().Get<Engine>().time() : 0.0;
}

void AudioSource::Stop() {
  if (voice_ != 0) Context::Current().Get<AudioSystem>().Stop(voice_);
  voice_ = 0;
}

// voice_ keeps its id after a clip runs out, so the system is asked whether it still plays.
bool AudioSource::isPlaying() const { return voice_ != 0 && Context::Current().Get<AudioSystem>().IsPlaying(voice_); }

void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

}  // namespace wc
