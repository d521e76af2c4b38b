#pragma once
// Registers the audio module's components ("AudioSource") with their field tables.
namespace wc {

class ComponentRegistry;

void RegisterAudioComponents(ComponentRegistry& registry);

}  // namespace wc
