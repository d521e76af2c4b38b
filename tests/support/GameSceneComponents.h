#pragma once
// Every component class the game scene names, registered for tests and benchmarks that load the game scene
// without the whole app (the app registers more: app/Boot.h).
#include "engine/anim/AnimComponents.h"
#include "engine/audio/AudioComponents.h"
#include "engine/fx/FxComponents.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "engine/ui/UiComponents.h"
#include "game/flow/FlowComponents.h"
#include "game/gameplay/GameplayComponents.h"
#include "game/services/ServiceComponents.h"

namespace wc::testing {

inline void RegisterGameSceneComponents(ComponentRegistry& r = ComponentRegistry::Global()) {
  ui::RegisterUiComponents(r);
  RegisterRenderComponents(r);
  RegisterAnimComponents(r);
  RegisterFxComponents(r);
  RegisterAudioComponents(r);
  RegisterPhysicsComponents(r);
  RegisterFlowComponents(r);
  RegisterServiceComponents(r);
  RegisterGameplayComponents(r);
}

}  // namespace wc::testing
