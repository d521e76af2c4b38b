#include "engine/audio/AudioSystem.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "engine/audio/AlsaErrors.h"
#include "engine/audio/MixerApi.h"
#include "engine/core/Assets.h"
#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/WorkQueue.h"
#include "engine/core/PluginLibrary.h"
#include "engine/platform/SdlSubsystems.h"

namespace wc {
namespace {

// Set once a device has opened; every mixer call below happens with a device open.
const MixerApi* gMixer = nullptr;

const MixerApi* LoadMixer(std::string& error) {
  auto get = PluginLibrary::LoadFunction<GetMixerApiFn>(kMixerModule, kMixerApiSymbol, error);
  return get ? get() : nullptr;
}

}  // namespace

// The mixer's copy of a clip, in the open device's sample format.
struct AudioClip::DeviceCopy {
  std::uint64_t deviceGeneration = 0;  // copies made for an earlier device are remade
  std::vector<Uint8> buffer;           // Mix_QuickLoad_RAW does not own its samples
  Mix_Chunk* chunk = nullptr;

  DeviceCopy() = default;
  DeviceCopy(const DeviceCopy&) = delete;
  DeviceCopy& operator=(const DeviceCopy&) = delete;
  // Mix_FreeChunk halts every channel still playing the chunk before the buffer goes.
  ~DeviceCopy() {
    if (chunk) gMixer->FreeChunk(chunk);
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

constexpr int kChannels = 32;
std::uint64_t gDeviceGeneration = 0;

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
  return static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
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
  FinishOpening(*opening);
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
  const MixerApi* mixer = gMixer ? gMixer : LoadMixer(result.problem);
  if (!mixer) return result;
  gMixer = mixer;
  if (gMixer->OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    // The subsystem stays up: quitting it waits on SDL's device-watch thread (about 0.1 s on a machine without
    // sound), and a later Start finds it ready.
    result.problem = SDL_GetError();
    return result;
  }
  gMixer->QuerySpec(&result.rate, &result.format, &result.channels);
  gMixer->AllocateChannels(kChannels);
  // Silent until the game's mute setting is applied on its own thread.
  gMixer->MasterVolume(0);
  result.driver = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?";
  result.open = true;
  return result;
}

void AudioSystem::FinishOpening(const DeviceOpening& opening) {
  if (!opening.open) {
    if (!warnedNoDevice_) Log::Warning("Audio: no sound device (" + opening.problem + "); the game runs without sound");
    warnedNoDevice_ = true;
    device_ = false;
    return;
  }
  deviceRate_ = opening.rate;
  deviceFormat_ = opening.format;
  deviceChannels_ = opening.channels;
  channelOwner_.assign(kChannels, 0);
  gMixer->MasterVolume(muted_ ? 0 : MIX_MAX_VOLUME);
  ++gDeviceGeneration;
  device_ = true;
  Log::Info("Audio: " + opening.driver + " device, " + std::to_string(deviceRate_) + " Hz, " +
            std::to_string(deviceChannels_) + " channels");
}

void AudioSystem::Shutdown() {
  if (opener_) {
    // An opening under way ends first, so the device it opens is closed here too.
    opener_->Shutdown();
    opener_.reset();
  }
  PollOpening();
  if (device_) gMixer->HaltChannel(-1);
  voices_.clear();
  for (auto& [name, clip] : clips_) clip->device_.reset();
  clips_.clear();
  // Without a device the subsystem is left to the process's end: quitting it waits on SDL's device-watch thread.
  if (device_) {
    gMixer->CloseAudio();
    QuitSdlSubsystem(SDL_INIT_AUDIO);
  }
  channelOwner_.clear();
  device_ = false;
  started_ = false;
}

void AudioSystem::SetMuted(bool muted) {
  muted_ = muted;
  if (device_) gMixer->MasterVolume(muted ? 0 : MIX_MAX_VOLUME);
}

void AudioSystem::SetPaused(bool paused) {
  PollOpening();
  if (!device_) return;
  if (paused) {
    gMixer->Pause(-1);
  } else {
    gMixer->Resume(-1);
    // Voices paused on their own stay paused.
    for (auto& [id, v] : voices_) {
      if (v.paused && v.channel >= 0 && channelOwner_[static_cast<std::size_t>(v.channel)] == id) gMixer->Pause(v.channel);
    }
  }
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
  if (clip.device_ && clip.device_->deviceGeneration == gDeviceGeneration) return true;
  clip.device_.reset();
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip.channels()), clip.sampleRate(), deviceFormat_,
                        static_cast<Uint8>(deviceChannels_), deviceRate_) < 0) {
    Log::Error("Audio: cannot convert \"" + clip.name() + "\" for the device: " + SDL_GetError());
    return false;
  }
  auto copy = std::make_unique<AudioClip::DeviceCopy>();
  const std::size_t inBytes = clip.samples().size() * sizeof(std::int16_t);
  copy->buffer.resize(inBytes * static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
  std::memcpy(copy->buffer.data(), clip.samples().data(), inBytes);
  std::size_t outBytes = inBytes;
  if (cvt.needed) {
    cvt.buf = copy->buffer.data();
    cvt.len = static_cast<int>(inBytes);
    if (SDL_ConvertAudio(&cvt) < 0) {
      Log::Error("Audio: cannot convert \"" + clip.name() + "\" for the device: " + SDL_GetError());
      return false;
    }
    outBytes = static_cast<std::size_t>(cvt.len_cvt);
  }
  copy->buffer.resize(outBytes);
  copy->chunk = gMixer->QuickLoadRaw(copy->buffer.data(), static_cast<Uint32>(outBytes));
  if (!copy->chunk) {
    Log::Error("Audio: cannot hand \"" + clip.name() + "\" to the mixer: " + SDL_GetError());
    return false;
  }
  copy->deviceGeneration = gDeviceGeneration;
  clip.device_ = std::move(copy);
  return true;
}

void AudioSystem::ForgetFinished() {
  std::erase_if(voices_, [this](auto& entry) {
    const Voice& v = entry.second;
    if (v.loop || v.paused) return false;
    if (v.channel >= 0) {
      return channelOwner_[static_cast<std::size_t>(v.channel)] != entry.first || !gMixer->Playing(v.channel);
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
    Mix_Chunk* chunk = voice.clip->device_->chunk;
    int channel = gMixer->PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) {
      // Every channel is busy: the oldest sound gives way, as on a phone's mixer. Voice ids rise with
      // time, so the smallest id holding a channel started first.
      for (auto& [otherId, other] : voices_) {
        if (other.channel >= 0 && channelOwner_[static_cast<std::size_t>(other.channel)] == otherId) {
          gMixer->HaltChannel(other.channel);
          channel = gMixer->PlayChannel(other.channel, chunk, loop ? -1 : 0);
          break;
        }
      }
    }
    if (channel >= 0 && channel < static_cast<int>(channelOwner_.size())) {
      if (VoiceId previous = channelOwner_[static_cast<std::size_t>(channel)]) voices_.erase(previous);
      channelOwner_[static_cast<std::size_t>(channel)] = id;
      gMixer->Volume(channel, MixerVolume(voice.volume));
      voice.channel = channel;
    } else {
      Log::Warning("Audio: no free channel for \"" + voice.clip->name() + "\": " + SDL_GetError());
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
    gMixer->HaltChannel(channel);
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
    gMixer->Volume(channel, MixerVolume(it->second.volume));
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
    if (paused) {
      gMixer->Pause(v.channel);
    } else {
      gMixer->Resume(v.channel);
    }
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
