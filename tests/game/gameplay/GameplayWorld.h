#pragma once
// A headless game-scene world: every component the game scene names, the physics world, the UI with its
// pointer routing, tweens, recorded haptics and a hand-set clock for the input streams' time stamps.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/AnimComponents.h"
#include "engine/audio/AudioComponents.h"
#include "engine/core/Assets.h"
#include "engine/core/Context.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/fx/FxComponents.h"
#include "engine/physics/LayerCollisionTable.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderComponents.h"
#include "engine/rx/Clock.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "engine/tween/TweenModule.h"
#include "engine/ui/PointerInput.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSystem.h"
#include "game/flow/FlowComponents.h"
#include "game/gameplay/GameplayComponents.h"
#include "game/services/ServiceComponents.h"
#include "tests/support/sdk/haptics/RecordingHaptics.h"
#include "tests/support/GameSceneComponents.h"
#include "tests/support/TestWorld.h"

namespace wc::testing {

// Frames of 1/60 s over fixed steps of 1/50 s, as on a phone.
inline EngineOptions PhoneFrames(std::uint32_t seed = 7) {
  EngineOptions o;
  o.virtualFrameSeconds = 1.0f / 60.0f;
  o.fixedDeltaTime = 0.02f;
  o.randomSeed = seed;
  return o;
}

class GameplayWorld {
 public:
  explicit GameplayWorld(EngineOptions options = PhoneFrames())
      : world(options), physics(PhysicsOptions{Vector3{0, -9.81f, 0},
                                               LayerCollisionTable::LoadOrDefault(Assets::Path("config/physics.json"))}) {
    RegisterGameSceneComponents();
    Context::Current().Get<ui::UiSystem>().Reset();
    ui::PointerInput::Clear();
    Random::InitState(options.randomSeed);
    modules.push_back(world.engine().AddModule(ModulePhase::Simulation, physics));
    modules.push_back(world.engine().AddModule(ModulePhase::Tween, tweens));
    modules.push_back(world.engine().AddModule(ModulePhase::Ui, uiModule));
    Context::Current().Install<haptics::HapticsService>(&haptic);
    rx::Clock::SetSource([this] { return now; });
  }
  ~GameplayWorld() {
    rx::Clock::SetSource(nullptr);
    Context::Current().Remove<haptics::HapticsService>();
    ui::PointerInput::Clear();
  }

  Engine& engine() { return world.engine(); }
  GameObject* Find(const std::string& name) const { return world.Find(name); }
  template <class T>
  T* FindComponent(const std::string& objectName) const {
    GameObject* o = world.Find(objectName);
    return o ? o->GetComponent<T>() : nullptr;
  }
  // Pointer input is routed at the start of the next frame, as the platform's is.
  void Step(int frames = 1) { world.Step(frames); }
  void StepSeconds(double s) { world.StepSeconds(s); }
  void AdvanceWallClock(std::chrono::milliseconds ms) { now += ms; }

  TestWorld world;
  PhysicsWorld physics;
  tween::TweenModule tweens;
  ui::UiModule uiModule;
  std::vector<Registration> modules;
  haptics::RecordingHaptics haptic;
  rx::TimePoint now = rx::TimePoint{} + std::chrono::hours(1000);
};

}  // namespace wc::testing

#include "engine/render/Camera.h"
#include "engine/scene_io/SceneFiles.h"
#include "game/foundation/PersistedValues.h"
#include "game/gameplay/Fish.h"
#include "game/gameplay/FishAttackedObserver.h"
#include "game/gameplay/GameTargetFishSelecter.h"
#include "game/services/RemoteConfigDataStore.h"

namespace wc::testing {

// Loads the game scene the way a run reaches it: the long-lived transition overlay already exists, and a
// result scene is there to be loaded.
inline bool LoadGameScene(GameplayWorld& w, int clearedLevel = 0, std::optional<bool> isB = std::nullopt) {
  ClearedLevel::SetValue(clearedLevel);
  w.world.AddScene("ResultScene", R"({"objects": [{"name": "ResultMarker"}]})");
  if (isB) {
    GameObject* services = w.engine().CreateGameObject("Services");
    auto* store = services->AddComponent<RemoteConfigDataStore>();
    store->IsB.Value = *isB;
    DontDestroyOnLoad(*services);
  }
  if (!w.world.Load("GameScene")) return false;
  if (GameObject* t = Context::FindInCurrent<SceneFiles>()->Instantiate("SceneTransition", nullptr)) DontDestroyOnLoad(*t);
  return true;
}

inline Vector2 ScreenOf(Vector3 world) {
  Camera* camera = Camera::main();
  if (!camera) return {};
  Vector3 s = camera->WorldToScreenPoint(world);
  return {s.x, s.y};
}

inline Fish* TargetFish() {
  auto* selecter = FindObjectOfType<GameTargetFishSelecter>();
  return selecter ? selecter->target() : nullptr;
}

// Every fish of the scene that is not the one ordered.
inline std::vector<Fish*> OtherFish() {
  std::vector<Fish*> out;
  for (Fish* f : FindObjectsOfType<Fish>())
    if (!f->IsTarget()) out.push_back(f);
  return out;
}

// A finger on the input surface that chases a world point with the stick's tip: each frame it moves by
// the screen distance from the tip to the point, capped at `maxStep` pixels.
class Finger {
 public:
  Finger(GameplayWorld& w, Vector2 start) : w_(w), pos_(start) { ui::PointerInput::Down(0, pos_); w_.Step(); }
  ~Finger() { Lift(); }
  void MoveBy(Vector2 d) {
    pos_ += d;
    ui::PointerInput::Move(0, pos_);
    w_.Step();
  }
  void Lift() {
    if (lifted_) return;
    ui::PointerInput::Up(0, pos_);
    w_.Step();
    lifted_ = true;
  }
  // Moves until `done` holds or `frames` pass; returns whether it held.
  template <class Goal, class Done>
  bool Chase(Goal goal, Done done, int frames, float maxStep = 24.0f) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      Vector2 d = goal();
      float m = d.magnitude();
      if (m > maxStep) d = d * (maxStep / m);
      MoveBy(d);
    }
    return done();
  }
  Vector2 position() const { return pos_; }

 private:
  GameplayWorld& w_;
  Vector2 pos_;
  bool lifted_ = false;
};

}  // namespace wc::testing
