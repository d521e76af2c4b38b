#pragma once
// The SDL2_mixer functions the audio system plays through. The mixer (and the decoders it links: FluidSynth,
// FLAC, Opus, ...) lives in a module loaded when the sound device is opened, so the game does not link it at
// start-up; the module exports kMixerApiSymbol, a function returning this table.
#include <SDL_mixer.h>

namespace wc {

struct MixerApi {
  int (*OpenAudio)(int frequency, Uint16 format, int channels, int chunkSize);
  void (*CloseAudio)();
  int (*QuerySpec)(int* frequency, Uint16* format, int* channels);
  int (*AllocateChannels)(int channels);
  int (*MasterVolume)(int volume);
  Mix_Chunk* (*QuickLoadRaw)(Uint8* samples, Uint32 length);
  void (*FreeChunk)(Mix_Chunk* chunk);
  int (*PlayChannel)(int channel, Mix_Chunk* chunk, int loops);
  int (*HaltChannel)(int channel);
  void (*Pause)(int channel);
  void (*Resume)(int channel);
  int (*Playing)(int channel);
  int (*Volume)(int channel, int volume);
};

using GetMixerApiFn = const MixerApi* (*)();
inline constexpr const char* kMixerModule = "wc_audio_mixer";
inline constexpr const char* kMixerApiSymbol = "wc_mixer_api";

}  // namespace wc
