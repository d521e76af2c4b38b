#pragma once
// A headless world with the level loop's components registered.
#include <chrono>
#include <thread>

#include "engine/core/SceneManager.h"
#include "engine/anim/AnimComponents.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "engine/ui/UiComponents.h"
#include "game/flow/FlowComponents.h"
#include "tests/support/TestWorld.h"

namespace wc::testing {

inline void RegisterFlowForTests() {
  RegisterAnimComponents(Context::Current().Get<ComponentRegistry>());
  ui::RegisterUiComponents(Context::Current().Get<ComponentRegistry>());
  RegisterFlowComponents(Context::Current().Get<ComponentRegistry>());
}

// One frame per fixed step of 0.25 s: every game time the tests meet is exact in binary.
inline EngineOptions QuarterSecondSteps() {
  EngineOptions o;
  o.virtualFrameSeconds = 0.25f;
  o.fixedDeltaTime = 0.25f;
  return o;
}

// An asynchronous load reads its file on a worker thread. Frames of zero length let it land without moving
// game time, so timings stay exact whatever the machine's speed.
inline bool FinishLoad(TestWorld& world, std::shared_ptr<AsyncOperation> op) {  // by value: its owner goes with the old scene
  for (int i = 0; op && !op->isDone() && i < 5000; ++i) {
    world.engine().Frame(0.0f);
    if (!op->isDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return op && op->isDone();
}

}  // namespace wc::testing
