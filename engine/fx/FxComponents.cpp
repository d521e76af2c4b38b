/*
 * Hands the registry each effects class with its name, linking that string to the C++ type.
 */
#include "engine/fx/FxComponents.h"

#include "engine/fx/ParticleSystem.h"
#include "engine/fx/TrailRenderer.h"
#include "engine/scene_io/ComponentRegistry.h"

namespace wc {

void RegisterFxComponents(ComponentRegistry& registry) {
  registry.Register<ParticleSystem>("ParticleSystem");
  registry.Register<TrailRenderer>("TrailRenderer");
}

}  // namespace wc
