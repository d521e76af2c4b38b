/*
 * Ties the scene names "Model" and "Animator" to their component types in the given registry.
 */
#include "engine/anim/AnimComponents.h"

#include "engine/anim/Animator.h"
#include "engine/anim/Model.h"
#include "engine/scene_io/ComponentRegistry.h"

namespace wc {

void RegisterAnimComponents(ComponentRegistry& registry) {
  registry.Register<Model>("Model");
  registry.Register<Animator>("Animator");
}

}  // namespace wc
