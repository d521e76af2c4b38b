// The SDL2_mixer entry points, handed to the audio system through one table.
#include "engine/audio/MixerApi.h"
#include "engine/core/PluginLibrary.h"

namespace {

int PlayChannel(int channel, Mix_Chunk* chunk, int loops) { return Mix_PlayChannel(channel, chunk, loops); }

const wc::MixerApi kApi{
    Mix_OpenAudio, Mix_CloseAudio, Mix_QuerySpec, Mix_AllocateChannels, Mix_MasterVolume, Mix_QuickLoad_RAW,
    Mix_FreeChunk, PlayChannel,    Mix_HaltChannel, Mix_Pause,          Mix_Resume,       Mix_Playing,
    Mix_Volume,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const wc::MixerApi* wc_mixer_api() { return &kApi; }
WC_LINKED_MODULE_FUNCTION(wc_audio_mixer, wc_mixer_api)
