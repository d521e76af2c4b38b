/*
 * Wires an in-memory save store and the scene files into the current Context around a headless
 * Engine, then drives that engine frame by frame.
 */
#include "tests/support/TestWorld.h"

#include "engine/core/Assets.h"
#include "engine/core/Context.h"

namespace wc::testing {

TestWorld::TestWorld(EngineOptions options) {
  Log::SetConsoleEnabled(false);
  store_ = prefs::PrefsStore::OpenInMemory();
  Context::Current().Install<prefs::PrefsStore>(store_.get());
  options.headless = true;
  engine_ = std::make_unique<Engine>(options);
  files_ = std::make_shared<SceneFiles>(Assets::Root());
  Context::Current().Install<SceneFiles>(files_.get());
  engine_->SetSceneSource(files_);
}

TestWorld::~TestWorld() {
  // The engine goes first, while the store and scene files its objects may use are still
  // installed.
  engine_.reset();
  Context::Current().Remove<SceneFiles>();
  Context::Current().Remove<prefs::PrefsStore>();
}

void TestWorld::Step(int frames) {
  for (int i = 0; i < frames; ++i) engine_->Frame();
}

void TestWorld::StepSeconds(double seconds) {
  // The 1e-9 absorbs rounding: from 0, frames adding up to 0.9999999999 satisfy StepSeconds(1)
  // without an extra frame.
  double end = engine_->unscaledFrameTime() + seconds - 1e-9;
  while (engine_->unscaledFrameTime() < end) engine_->Frame();
}

GameObject* TestWorld::Find(const std::string& name) const {
  GameObject* found = nullptr;
  engine_->ForEachObject([&](GameObject& o) {
    // With duplicate names the first object visited wins.
    if (!found && o.name == name) found = &o;
  });
  return found;
}

}  // namespace wc::testing
