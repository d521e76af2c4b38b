/*
 * Makes the AudioSource class known to the given registry under that name.
 */
#include "engine/audio/AudioComponents.h"

#include "engine/audio/AudioSource.h"
#include "engine/scene_io/ComponentRegistry.h"

namespace wc {

void RegisterAudioComponents(ComponentRegistry& registry) { registry.Register<AudioSource>("AudioSource"); }

}  // namespace wc
