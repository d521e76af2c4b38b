#pragma once
// The engine: scenes, the clock, delayed calls, routines and the frame.
//
// One frame, in order:
//   1. platform events (modules' PollEvents) and pause/resume notices (OnApplicationPause)
//   2. the main loop's share of the MainLoop work queues, then the main-thread queue (results handed back)
//   3. pending Start calls, then fixed steps while the accumulator allows: FixedUpdate of every behaviour ->
//      physics step -> trigger enter/exit dispatch (modules' PhysicsStep / AfterPhysicsStep)
//   4. pending Start calls, delayed calls that are due, Update, then routines
//   5. LateUpdate, then the destroy queue is flushed
//   6. UI layout and render (modules' BeforeRender and Present; nothing headless), then a scene load asked for
//      in this frame takes effect, so the next frame is the new scene's first
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Context.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registration.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneSource.h"

namespace wc {

class WorkQueue;

// Engine modules (platform, physics, UI, render) hook into the frame here.
//
// Every hook runs module by module in phase order, and in the order the modules were added within a phase, so
// the order is written where a module is added instead of following from which call came first. The game's run
// adds: the bot (Input), physics (Simulation), tweens (Tween), the UI (Ui), the display (Render), then the
// notification and ad services and the scripted pauses (Services, in that order).
enum class ModulePhase {
  Input,       // queues pointer events before the UI routes them in the same frame (the bot)
  Simulation,  // the fixed step's physics and trigger calls
  Tween,       // tweened values, set before layout reads them
  Ui,          // pointer routing (PollEvents) and layout (BeforeRender)
  Render,      // the display: draws and presents; its window events reach the UI's queue for the next frame
  Services,    // outside services and the scripted phone (notices, due ad events), after everything else
};

class EngineModule {
 public:
  virtual ~EngineModule() = default;
  virtual void PollEvents() {}
  virtual void PhysicsStep(float /*fixedDeltaTime*/) {}
  virtual void AfterPhysicsStep() {}
  virtual void BeforeRender() {}
  virtual void Present() {}
  virtual void OnSceneLoaded(Scene& /*scene*/) {}
};

struct EngineOptions {
  bool headless = true;
  // Headless runs advance this much game time per frame without sleeping.
  float virtualFrameSeconds = 1.0f / 60.0f;
  float fixedDeltaTime = 0.02f;
  // Longest frame the clock accepts; longer gaps (a debugger, a minimised window) are cut to this.
  float maximumDeltaTime = 1.0f / 3.0f;
  std::uint32_t randomSeed = 12345;
};

class Engine {
 public:
  // The engine runs in `context` (the bound one, Context::Current(), when none is given), which outlives it.
  explicit Engine(EngineOptions options = {}, Context* context = nullptr);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  const EngineOptions& options() const { return options_; }
  Context& context() const { return context_; }
  void SetSceneSource(std::shared_ptr<SceneSource> source) { sceneSource_ = std::move(source); }
  SceneSource* sceneSource() const { return sceneSource_.get(); }
  // Adds a module to the frame in `phase`; dropping the registration removes it, so keep it no longer than
  // the module lives. A module is added once.
  [[nodiscard]] Registration AddModule(ModulePhase phase, EngineModule& module);
  // The older form, still used by the app's boot: the module runs after every phased one, in call order, until
  // RemoveModule (which takes out a phased module too).
  void AddModule(EngineModule* module);
  void RemoveModule(EngineModule* module);

  // Runs one frame of `deltaSeconds` (the virtual frame time when not given).
  void Frame(std::optional<float> deltaSeconds = std::nullopt);
  // Loads the first scene at once (outside a frame); false when it could not be loaded.
  bool LoadFirstScene(const std::string& name);
  bool quitRequested() const { return quitRequested_; }
  void RequestQuit() { quitRequested_ = true; }

  // Scenes
  Scene& activeScene() { return *activeScene_; }
  Scene& persistentScene() { return *persistentScene_; }
  void RequestLoad(const std::string& name);
  std::shared_ptr<AsyncOperation> RequestLoadAsync(const std::string& name);
  // A load asked for that has not replaced the scene yet: a plain one (until the end of this frame), or an
  // asynchronous one that may activate once its file is read.
  bool sceneLoadPending() const;
  Event<Scene&>& sceneLoaded() { return sceneLoaded_; }
  // Replaces the active scene with one built by `build` now (tests and tools); returns false on failure.
  bool ReplaceSceneNow(const std::string& name, const std::function<void(Scene&)>& build);

  // Objects
  GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
  void Destroy(GameObject& object);
  void Destroy(Component& component);
  void MoveToPersistentScene(GameObject& object);
  // While a build scope is open, new objects and components do not wake; closing it wakes the given roots.
  class BuildScope {
   public:
    explicit BuildScope(Engine& engine) : engine_(engine) { ++engine_.buildDepth_; }
    ~BuildScope() { --engine_.buildDepth_; }
   private:
    Engine& engine_;
  };
  void WakeHierarchy(GameObject& root);
  bool IsBuilding() const { return buildDepth_ > 0; }

  // The first active component of type T (active scene first, then the persistent one), and all of them. The
  // components of each type are kept until components are added or removed, so a per-frame lookup costs a map
  // probe and an activity check per candidate.
  template <class T>
  T* FindObjectOfType() const {
    for (const Candidate& c : CandidatesOf<T>()) {
      if (c.Live()) return static_cast<T*>(c.object);
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType() const {
    std::vector<T*> out;
    for (const Candidate& c : CandidatesOf<T>()) {
      if (c.Live()) out.push_back(static_cast<T*>(c.object));
    }
    return out;
  }
  // Anything that adds, removes or reorders components calls this.
  void NoteStructureChanged() { ++structureVersion_; }
  // Visits every live object of both scenes.
  void ForEachObject(const std::function<void(GameObject&)>& visit) const;

  // Time
  double time() const { return inFixedStep_ ? fixedTime_ : time_; }
  double unscaledFrameTime() const { return time_; }
  float deltaTime() const { return inFixedStep_ ? options_.fixedDeltaTime : deltaTime_; }
  float fixedDeltaTime() const { return options_.fixedDeltaTime; }
  void SetFixedDeltaTime(float s) { options_.fixedDeltaTime = s > 0 ? s : options_.fixedDeltaTime; }
  double fixedTime() const { return fixedTime_; }
  int frameCount() const { return frameCount_; }
  double realtimeSinceStartup() const;
  float timeScale() const { return timeScale_; }
  void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
  bool InFixedStep() const { return inFixedStep_; }

  // Pause notices; delivered at the start of the next frame.
  void NotifyPause(bool paused) { pendingPause_.push_back(paused); }

  // Delayed calls and routines (used through Behaviour).
  void AddDelayedCall(Behaviour& owner, std::string key, std::function<void(Behaviour&)> call, float seconds);
  void CancelDelayedCalls(const Behaviour& owner, const std::string* key);
  bool HasDelayedCall(const Behaviour& owner, const std::string& key) const;
  RoutineHandle StartRoutine(Behaviour& owner, Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopRoutinesOf(const Behaviour& owner);
  std::size_t RunningRoutineCount() const;

  // Component lifecycle, used by GameObject.
  void OnComponentAttached(Component& component);
  void OnActiveChanged(GameObject& object, bool wasActiveInHierarchy);
  void OnBehaviourEnabledChanged(Behaviour& behaviour);

 private:
  struct DelayedCall {
    Ref<Behaviour> owner;
    double due;
    std::uint64_t order;
    std::string key;
    std::function<void(Behaviour&)> call;
  };
  struct RoutineSlot {
    std::uint64_t id;
    Ref<Behaviour> owner;
    std::vector<Routine::Handle> stack;
    bool stopped = false;
  };
  // A scene file read on the work queue; the frame takes it once `ready`.
  struct SceneRead {
    std::mutex mutex;
    bool ready = false;
    std::unique_ptr<ParsedScene> parsed;
    std::string error;
  };
  struct AsyncLoad {
    std::string name;
    std::shared_ptr<AsyncOperation> operation;
    std::shared_ptr<SceneRead> read;
  };

  struct ModuleEntry {
    EngineModule* module;
    int phase;
  };
  void InsertModule(EngineModule& module, int phase);

  void DeliverPauseNotices();
  void RunPendingStarts();
  // The objects a pass walks, in a buffer lent from snapshotPool_ and given back when the pass ends (passes
  // nest when a hook runs another), so a steady frame's passes allocate nothing.
  class ObjectSnapshot {
   public:
    ObjectSnapshot(const Engine& engine, std::vector<GameObject*> objects)
        : engine_(engine), objects_(std::move(objects)) {}
    ~ObjectSnapshot() {
      objects_.clear();
      engine_.snapshotPool_.push_back(std::move(objects_));
    }
    ObjectSnapshot(const ObjectSnapshot&) = delete;
    ObjectSnapshot& operator=(const ObjectSnapshot&) = delete;
    auto begin() const { return objects_.begin(); }
    auto end() const { return objects_.end(); }

   private:
    const Engine& engine_;
    std::vector<GameObject*> objects_;
  };
  ObjectSnapshot SnapshotObjects() const;
  mutable std::vector<std::vector<GameObject*>> snapshotPool_;
  void RunFixedSteps();
  void RunDelayedCalls();
  void RunRoutines();
  void DriveRoutine(RoutineSlot& slot);
  void DestroyRoutineSlot(RoutineSlot& slot);
  void FlushDestroyQueue();
  struct Candidate {
    void* object;  // the component as a T*
    const Component* component;
    bool Live() const {
      return !component->markedForDestroy_ && !component->gameObject_->markedForDestroy_ &&
             component->gameObject_->activeInHierarchy();
    }
  };
  template <class T>
  const std::vector<Candidate>& CandidatesOf() const {
    TypeLookup& lookup = typeLookups_[std::type_index(typeid(T))];
    if (lookup.version != structureVersion_) {
      lookup.candidates.clear();
      for (Scene* s : {activeScene_.get(), persistentScene_.get()}) {
        for (auto& o : s->objects_) {
          for (auto& c : o->components_) {
            if (T* t = ComponentCast<T>(c.get())) lookup.candidates.push_back({t, c.get()});
          }
        }
      }
      lookup.version = structureVersion_;
    }
    return lookup.candidates;
  }
  void ApplyPendingLoads();
  bool BuildAndSwapScene(const std::string& name, const ParsedScene* parsed,
                         const std::function<void(Scene&)>* build);
  void TearDown(Scene& scene);
  template <class F>
  void ForEachLiveBehaviour(const char* hook, F&& f);
  void Wake(GameObject& object);
  void SendEnable(Component& c);
  void SendDisable(Component& c);
  void DestroyNow(GameObject& object);
  void MarkHierarchy(GameObject& object);

  EngineOptions options_;
  Context& context_;
  Context::Token registered_;  // this engine as its context's Engine
  std::shared_ptr<SceneSource> sceneSource_;
  std::vector<ModuleEntry> moduleEntries_;  // sorted by phase, then by the order they were added
  std::vector<EngineModule*> modules_;      // the same, as the frame runs them
  // Module registrations hold this weakly, so one dropped after the engine is gone does nothing.
  std::shared_ptr<Engine*> self_ = std::make_shared<Engine*>(this);
  std::unique_ptr<Scene> activeScene_;
  std::unique_ptr<Scene> persistentScene_;
  Event<Scene&> sceneLoaded_;

  double time_ = 0;
  double fixedTime_ = 0;
  double accumulator_ = 0;
  float deltaTime_ = 0;
  float timeScale_ = 1;
  int frameCount_ = 0;
  bool inFixedStep_ = false;
  bool quitRequested_ = false;
  int buildDepth_ = 0;
  std::chrono::steady_clock::time_point startWall_;
  std::vector<bool> pendingPause_;

  std::vector<DelayedCall> delayed_;
  std::uint64_t delayedOrder_ = 0;
  std::vector<std::unique_ptr<RoutineSlot>> routines_;
  std::uint64_t nextRoutineId_ = 1;
  bool routinesDirty_ = false;

  std::vector<Ref<GameObject>> destroyObjects_;
  std::vector<Ref<Component>> destroyComponents_;
  std::optional<std::string> pendingLoad_;
  std::vector<AsyncLoad> asyncLoads_;
  std::unique_ptr<WorkQueue> sceneReads_;
  bool hasPendingStarts_ = false;

  struct TypeLookup {
    std::uint64_t version = ~std::uint64_t{0};
    std::vector<Candidate> candidates;
  };
  std::uint64_t structureVersion_ = 0;
  mutable std::unordered_map<std::type_index, TypeLookup> typeLookups_;
};

// Unity-style free functions over the running engine.
inline void Destroy(GameObject& object) { Context::Current().Get<Engine>().Destroy(object); }
inline void Destroy(Component& component) { Context::Current().Get<Engine>().Destroy(component); }
template <class T>
T* FindObjectOfType() { return Context::Current().Get<Engine>().FindObjectOfType<T>(); }
template <class T>
std::vector<T*> FindObjectsOfType() { return Context::Current().Get<Engine>().FindObjectsOfType<T>(); }

// Short class name of T as written in the source ("RemoteConfigDataStore"), without namespaces.
template <class T>
std::string TypeNameOf() {
  std::string_view f = __PRETTY_FUNCTION__;
  auto start = f.find("T = ");
  if (start == std::string_view::npos) return "Object";
  start += 4;
  auto end = f.find_first_of(";]", start);
  std::string_view full = f.substr(start, end - start);
  // Drop template arguments' namespaces only at the top level: "wc::Foo<int>" -> "Foo<int>".
  auto angle = full.find('<');
  std::string_view head = full.substr(0, angle);
  auto colon = head.rfind("::");
  if (colon != std::string_view::npos) full.remove_prefix(colon + 2);
  return std::string(full);
}

}  // namespace wc
