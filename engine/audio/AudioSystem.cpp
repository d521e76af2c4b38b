#include "engine/audio/AudioSystem.h"

#include <SDL.h>

#include <algorithm>

#include "engine/audio/AlsaErrors.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/SoundDevice.h"
#include "engine/core/Assets.h"
#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/WorkQueue.h"
#include "engine/platform/SdlSubsystems.h"

namespace wc {

// A clip's samples in the open device's rate and channel count.
struct AudioClip::DeviceCopy {
  std::weak_ptr<Mixer> mixer;  // the device's; a copy made for an earlier device is remade
  std::vector<std::int16_t> samples;
  std::size_t frames = 0;

  DeviceCopy() = default;
  DeviceCopy(const DeviceCopy&) = delete;
  DeviceCopy& operator=(const DeviceCopy&) = delete;
  // The mixer stops reading the samples before they go.
  ~DeviceCopy() {
    if (auto m = mixer.lock()) m->HaltSamples(samples.data());
  }
};

AudioClip::AudioClip(std::string name, std::vector<std::int16_t> samples, int sampleRate, int channels)
    : name_(std::move(name)),
      samples_(std::move(samples)),
      sampleRate_(sampleRate),
      channels_(channels),
      frames_(channels > 0 ? samples_.size() / static_cast<std::size_t>(channels) : 0) {}

AudioClip::~AudioClip() = default;

namespace {

constexpr int kChannels = Mixer::kVoices;

// Asset names are relative paths inside the asset folder; anything else is refused, not resolved.
bool IsPlainRelativeName(const std::string& name) {
  if (name.empty() || name.find('\0') != std::string::npos || name.find('\\') != std::string::npos) return false;
  std::filesystem::path p(name);
  if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
  for (const auto& part : p) {
    if (part == "..") return false;
  }
  return true;
}

int MixerVolume(float volume) {
  return static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * Mixer::kFullVolume + 0.5f);
}

// A page's audio belongs to its main thread, threads or not: there the device opens in a frame's share of the
// main loop (the browser starts it suspended until the player's first touch).
WorkMode OpenerMode() {
#ifdef __EMSCRIPTEN__
  return WorkMode::MainLoop;
#else
  return WorkQueue::DefaultMode();
#endif
}

}  // namespace

double AudioSystem::Now() {
  return Context::HasInCurrent<Engine>() ? Context::Current().Get<Engine>().realtimeSinceStartup() : 0.0;
}

void AudioSystem::Start(bool headless) {
  if (started_) return;
  started_ = true;
  if (!headless) FinishOpening(OpenDevice());
}

void AudioSystem::StartInBackground() {
  if (started_) return;
  started_ = true;
  opening_ = std::make_shared<OpeningSlot>();
  opener_ = std::make_unique<WorkQueue>("sound device", OpenerMode());
#ifdef __EMSCRIPTEN__
  // A page's sound stays suspended until the player's first touch, and making its audio context is a good
  // share of the start-up: the device opens in the frames after the first one, which comes that much sooner.
  // (The first frame drains this after its share of queued work, so the job waits for the next frame's.)
  MainThread::Post([slot = std::weak_ptr<OpeningSlot>(opening_)] {
    Context::Current().Get<AudioSystem>().PostOpening(slot.lock());
  });
#else
  PostOpening(opening_);
#endif
}

void AudioSystem::PostOpening(const std::shared_ptr<OpeningSlot>& slot) {
  if (!slot || slot != opening_ || !opener_) return;
  opener_->Post([slot] {
    DeviceOpening opening = OpenDevice();
    // SDL keeps per-thread error text that only its own threads free when they end.
    if (!MainThread::IsMainThread()) SDL_TLSCleanup();
    {
      std::lock_guard lock(slot->mutex);
      slot->result = std::move(opening);
    }
    MainThread::Post([] { Context::Current().Get<AudioSystem>().PollOpening(); });
  });
}

void AudioSystem::PollOpening() {
  if (!opening_) return;
  std::optional<DeviceOpening> opening;
  {
    std::lock_guard lock(opening_->mutex);
    opening.swap(opening_->result);
  }
  if (!opening) return;
  opening_.reset();
  FinishOpening(std::move(*opening));
}

// Touches no member: it may run on the opening thread while the game goes on.
AudioSystem::AudioSystem() = default;
AudioSystem::~AudioSystem() = default;

AudioSystem::DeviceOpening AudioSystem::OpenDevice() {
  DeviceOpening result;
  RouteAlsaErrorsToLog();
  if (InitSdlSubsystem(SDL_INIT_AUDIO) != 0) {
    result.problem = SDL_GetError();
    return result;
  }
  // On failure the subsystem stays up: quitting it waits on SDL's device-watch thread (about 0.1 s on a
  // machine without sound), and a later Start finds it ready.
  result.device = SoundDevice::Open(result.problem);
  return result;
}

void AudioSystem::FinishOpening(DeviceOpening opening) {
  if (!opening.device) {
    if (!warnedNoDevice_) Log::Warning("Audio: no sound device (" + opening.problem + "); the game runs without sound");
    warnedNoDevice_ = true;
    return;
  }
  device_ = std::move(opening.device);
  channelOwner_.assign(kChannels, 0);
  device_->mixer()->SetMasterVolume(muted_ ? 0 : Mixer::kFullVolume);
  Log::Info("Audio: " + device_->driver() + " device, " + std::to_string(device_->rate()) + " Hz, " +
            std::to_string(device_->channels()) + " channels");
}

void AudioSystem::Shutdown() {
  if (opener_) {
    // An opening under way ends first, so the device it opens is closed here too.
    opener_->Shutdown();
    opener_.reset();
  }
  PollOpening();
  if (device_) device_->mixer()->Halt(-1);
  voices_.clear();
  for (auto& [name, clip] : clips_) clip->device_.reset();
  clips_.clear();
  // Without a device the subsystem is left to the process's end: quitting it waits on SDL's device-watch thread.
  if (device_) {
    device_.reset();
    QuitSdlSubsystem(SDL_INIT_AUDIO);
  }
  channelOwner_.clear();
  started_ = false;
}

void AudioSystem::SetMuted(bool muted) {
  muted_ = muted;
  if (device_) device_->mixer()->SetMasterVolume(muted ? 0 : Mixer::kFullVolume);
}

void AudioSystem::SetPaused(bool paused) {
  PollOpening();
  // Voices paused on their own stay paused after it.
  if (device_) device_->mixer()->SetAllPaused(paused);
}

std::shared_ptr<AudioClip> AudioSystem::LoadClip(const std::string& assetName, std::string& error) {
  if (auto it = clips_.find(assetName); it != clips_.end()) return it->second;
  if (!IsPlainRelativeName(assetName)) {
    error = "not a path inside the asset folder";
    return nullptr;
  }
  auto clip = AudioClip::LoadWav(Assets::Path(assetName), assetName, error);
  if (clip) clips_[assetName] = clip;
  return clip;
}

bool AudioSystem::MakeDeviceCopy(AudioClip& clip) {
  const std::shared_ptr<Mixer>& mixer = device_->mixer();
  if (clip.device_ && clip.device_->mixer.lock() == mixer) return true;
  clip.device_.reset();
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip.channels()), clip.sampleRate(), AUDIO_S16SYS,
                        static_cast<Uint8>(device_->channels()), device_->rate()) < 0) {
    Log::Error("Audio: cannot convert \"" + clip.name() + "\" for the device: " + SDL_GetError());
    return false;
  }
  auto copy = std::make_unique<AudioClip::DeviceCopy>();
  const std::size_t inSamples = clip.samples().size();
  copy->samples.resize(inSamples * static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
  std::copy(clip.samples().begin(), clip.samples().end(), copy->samples.begin());
  std::size_t outSamples = inSamples;
  if (cvt.needed) {
    cvt.buf = reinterpret_cast<Uint8*>(copy->samples.data());
    cvt.len = static_cast<int>(inSamples * sizeof(std::int16_t));
    if (SDL_ConvertAudio(&cvt) < 0) {
      Log::Error("Audio: cannot convert \"" + clip.name() + "\" for the device: " + SDL_GetError());
      return false;
    }
    outSamples = static_cast<std::size_t>(cvt.len_cvt) / sizeof(std::int16_t);
  }
  copy->samples.resize(outSamples);
  copy->samples.shrink_to_fit();
  copy->frames = outSamples / static_cast<std::size_t>(device_->channels());
  if (copy->frames == 0) {
    Log::Error("Audio: \"" + clip.name() + "\" holds no sound at the device's rate");
    return false;
  }
  copy->mixer = mixer;
  clip.device_ = std::move(copy);
  return true;
}

void AudioSystem::ForgetFinished() {
  std::erase_if(voices_, [this](auto& entry) {
    const Voice& v = entry.second;
    if (v.loop || v.paused) return false;
    if (v.channel >= 0) {
      return channelOwner_[static_cast<std::size_t>(v.channel)] != entry.first || !device_->mixer()->Playing(v.channel);
    }
    return Now() - v.startTime >= v.clip->length();
  });
}

AudioSystem::VoiceId AudioSystem::Play(std::shared_ptr<AudioClip> clip, bool loop, float volume) {
  if (!clip) return 0;
  PollOpening();
  ForgetFinished();
  Voice voice;
  voice.clip = std::move(clip);
  voice.loop = loop;
  voice.volume = std::clamp(volume, 0.0f, 1.0f);
  voice.startTime = Now();
  const VoiceId id = nextVoice_++;
  if (device_ && MakeDeviceCopy(*voice.clip)) {
    Mixer& mixer = *device_->mixer();
    const AudioClip::DeviceCopy& copy = *voice.clip->device_;
    int channel = mixer.Play(-1, copy.samples.data(), copy.frames, loop, MixerVolume(voice.volume));
    if (channel < 0) {
      // Every channel is busy: the oldest sound gives way, as on a phone's mixer. Voice ids rise with
      // time, so the smallest id holding a channel started first.
      for (auto& [otherId, other] : voices_) {
        if (other.channel >= 0 && channelOwner_[static_cast<std::size_t>(other.channel)] == otherId) {
          channel = mixer.Play(other.channel, copy.samples.data(), copy.frames, loop, MixerVolume(voice.volume));
          break;
        }
      }
    }
    if (channel >= 0 && channel < static_cast<int>(channelOwner_.size())) {
      if (VoiceId previous = channelOwner_[static_cast<std::size_t>(channel)]) voices_.erase(previous);
      channelOwner_[static_cast<std::size_t>(channel)] = id;
      voice.channel = channel;
    } else {
      Log::Warning("Audio: no free channel for \"" + voice.clip->name() + "\"");
    }
  }
  voices_.emplace(id, std::move(voice));
  return id;
}

void AudioSystem::Stop(VoiceId id) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  int channel = it->second.channel;
  if (channel >= 0 && channelOwner_[static_cast<std::size_t>(channel)] == id) {
    device_->mixer()->Halt(channel);
    channelOwner_[static_cast<std::size_t>(channel)] = 0;
  }
  voices_.erase(it);
}

void AudioSystem::SetVolume(VoiceId id, float volume) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  it->second.volume = std::clamp(volume, 0.0f, 1.0f);
  int channel = it->second.channel;
  if (channel >= 0 && channelOwner_[static_cast<std::size_t>(channel)] == id) {
    device_->mixer()->SetVolume(channel, MixerVolume(it->second.volume));
  }
}

void AudioSystem::SetVoicePaused(VoiceId id, bool paused) {
  auto it = voices_.find(id);
  if (it == voices_.end() || it->second.paused == paused) return;
  Voice& v = it->second;
  v.paused = paused;
  if (paused) {
    v.pausedAt = Now();
  } else {
    v.startTime += Now() - v.pausedAt;
  }
  if (v.channel >= 0 && channelOwner_[static_cast<std::size_t>(v.channel)] == id) {
    device_->mixer()->SetPaused(v.channel, paused);
  }
}

bool AudioSystem::IsPlaying(VoiceId id) {
  if (id == 0) return false;
  ForgetFinished();
  return voices_.count(id) > 0;
}

int AudioSystem::PlayingVoiceCount() {
  ForgetFinished();
  return static_cast<int>(voices_.size());
}

}  // namespace wc
