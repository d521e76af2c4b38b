/*
 * Binds the name "VideoPlayer" to its class; changing the string changes the registered key.
 */
#include "engine/video/VideoComponents.h"

#include "engine/scene_io/ComponentRegistry.h"
#include "engine/video/VideoPlayer.h"

namespace wc {

void RegisterVideoComponents(ComponentRegistry& registry) { registry.Register<VideoPlayer>("VideoPlayer"); }

}  // namespace wc
