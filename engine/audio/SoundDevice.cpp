#include "engine/audio/SoundDevice.h"

#include <SDL.h>

namespace wc {
namespace {

void Fill(void* mixer, Uint8* stream, int bytes) {
  static_cast<Mixer*>(mixer)->Mix(reinterpret_cast<std::int16_t*>(stream),
                                  static_cast<std::size_t>(bytes) / sizeof(std::int16_t));
}

}  // namespace

std::unique_ptr<SoundDevice> SoundDevice::Open(std::string& error) {
  std::unique_ptr<SoundDevice> device(new SoundDevice());
  device->mixer_ = std::make_shared<Mixer>();
  device->mixer_->SetMasterVolume(0);
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = Fill;
  want.userdata = device->mixer_.get();
  SDL_AudioSpec have{};
  // The sample format stays 16-bit (SDL converts it if the device wants another); rate and channels are the
  // device's, and each sound is converted to them once, when first played.
  device->id_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                    SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (device->id_ == 0) {
    error = SDL_GetError();
    return nullptr;
  }
  if (have.channels < 1 || have.channels > Mixer::kMaxChannels) {
    error = "the device has " + std::to_string(have.channels) + " channels";
    return nullptr;  // the destructor closes it
  }
  // The device opens paused, so its callback has not run yet.
  device->mixer_->SetChannels(have.channels);
  device->rate_ = have.freq;
  device->channels_ = have.channels;
  const char* driver = SDL_GetCurrentAudioDriver();
  device->driver_ = driver ? driver : "?";
  SDL_PauseAudioDevice(device->id_, 0);
  return device;
}

SoundDevice::~SoundDevice() {
  if (id_ != 0) SDL_CloseAudioDevice(id_);
}

}  // namespace wc
