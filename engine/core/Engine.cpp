#include "engine/core/Engine.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Check.h"
#include "engine/core/HookGuard.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/WorkQueue.h"
#include "engine/core/Random.h"

namespace wc {
namespace {
// How much of a frame the MainLoop work queues may take (at least one job each): a quarter of a 60 Hz frame.
constexpr auto kMainLoopWorkBudget = std::chrono::milliseconds(4);
}  // namespace

using engine_detail::Guarded;

Engine::Engine(EngineOptions options, Context* context)
    : options_(options),
      context_(context ? *context : Context::Current()),
      activeScene_(std::make_unique<Scene>("Untitled")),
      persistentScene_(std::make_unique<Scene>("DontDestroyOnLoad")),
      startWall_(std::chrono::steady_clock::now()) {
  // Code without an engine reference finds the engine in the context it runs in; one engine to a context.
  if (context_.Has<Engine>()) throw std::logic_error("only one engine may run at a time");
  registered_ = context_.Provide(*this);
  MainThread::BindToCurrentThread();
  Random::InitState(options_.randomSeed);
  // Headless runs replay exactly: a file asked for in one frame is read in the next frame's share of the main
  // loop and taken at its end, however busy the machine.
  sceneReads_ = options_.headless ? std::make_unique<WorkQueue>("scene reads", WorkMode::MainLoop)
                                  : std::make_unique<WorkQueue>("scene reads");
}

Engine::~Engine() {
  sceneReads_->Shutdown();
  TearDown(*activeScene_);
  TearDown(*persistentScene_);
  for (auto& slot : routines_) DestroyRoutineSlot(*slot);
  routines_.clear();
  delayed_.clear();
  activeScene_.reset();
  persistentScene_.reset();
  registered_.Release();
}

double Engine::realtimeSinceStartup() const {
  if (options_.headless) return time_;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - startWall_).count();
}

// ---------------------------------------------------------------- the frame

void Engine::Frame(std::optional<float> deltaSeconds) {
  WC_CHECK_MAIN_THREAD("Engine::Frame");
  float dt = deltaSeconds.value_or(options_.virtualFrameSeconds);
  dt = std::clamp(dt, 0.0f, options_.maximumDeltaTime) * timeScale_;
  ++frameCount_;
  deltaTime_ = dt;
  time_ += dt;

  // 1. events and pause notices
  for (EngineModule* m : modules_) m->PollEvents();
  DeliverPauseNotices();
  // 2. the main loop's share of queued work, then what workers handed back
  WorkQueue::RunMainLoopSlice(kMainLoopWorkBudget);
  MainThread::Drain();
  // 3. fixed steps
  RunPendingStarts();
  accumulator_ += dt;
  RunFixedSteps();
  // 4. delayed calls, Update, routines
  RunPendingStarts();
  RunDelayedCalls();
  ForEachLiveBehaviour("Update", [](Behaviour& b) { b.Update(); });
  RunRoutines();
  // 5. LateUpdate, destroy queue, scene loads
  ForEachLiveBehaviour("LateUpdate", [](Behaviour& b) { b.LateUpdate(); });
  FlushDestroyQueue();
  // 6. layout and render
  for (EngineModule* m : modules_) m->BeforeRender();
  for (EngineModule* m : modules_) m->Present();
  // A load asked for in this frame replaces the scene once the frame has been drawn, so the asking frame is seen
  // (the loading scene's full bar) and the next frame is the new scene's first.
  ApplyPendingLoads();
}

template <class F>
void Engine::ForEachLiveBehaviour(const char* hook, F&& f) {
  for (GameObject* o : SnapshotObjects()) {
    if (o->markedForDestroy_ || !o->activeInHierarchy()) continue;
    // Index loop: a hook may add components to its own object.
    for (std::size_t c = 0; c < o->components_.size(); ++c) {
      Behaviour* b = o->components_[c]->behaviour_;
      if (!b || b->markedForDestroy_ || !b->enabled_ || !b->started_) continue;
      Guarded(*b, hook, [&] { f(*b); });
      if (o->markedForDestroy_ || !o->activeInHierarchy()) break;
    }
  }
}

void Engine::DeliverPauseNotices() {
  auto notices = std::move(pendingPause_);
  pendingPause_.clear();
  for (bool paused : notices) {
    for (GameObject* o : SnapshotObjects()) {
      if (o->markedForDestroy_ || !o->activeInHierarchy()) continue;
      for (std::size_t c = 0; c < o->components_.size(); ++c) {
        Behaviour* b = o->components_[c]->behaviour_;
        if (b && b->enabled_ && b->awake_ && !b->markedForDestroy_)
          Guarded(*b, "OnApplicationPause", [&] { b->OnApplicationPause(paused); });
      }
    }
  }
}

void Engine::RunPendingStarts() {
  if (!hasPendingStarts_) return;
  hasPendingStarts_ = false;
  for (GameObject* o : SnapshotObjects()) {
    if (o->markedForDestroy_ || !o->activeInHierarchy()) continue;
    for (std::size_t c = 0; c < o->components_.size(); ++c) {
      Behaviour* b = o->components_[c]->behaviour_;
      if (!b || b->started_ || !b->enabled_ || !b->awake_ || b->markedForDestroy_) continue;
      b->started_ = true;
      Guarded(*b, "Start", [&] { b->Start(); });
      if (o->markedForDestroy_ || !o->activeInHierarchy()) break;
    }
  }
}

Engine::ObjectSnapshot Engine::SnapshotObjects() const {
  // Hooks may move objects between scenes (DontDestroyOnLoad) or create new ones; a pass walks the objects that
  // existed when it began. None is freed before the destroy queue is flushed, so the pointers stay valid.
  std::vector<GameObject*> objects;
  if (!snapshotPool_.empty()) {
    objects = std::move(snapshotPool_.back());
    snapshotPool_.pop_back();
  }
  objects.reserve(activeScene_->objects_.size() + persistentScene_->objects_.size());
  for (Scene* scene : {activeScene_.get(), persistentScene_.get()}) {
    for (auto& o : scene->objects_) objects.push_back(o.get());
  }
  return ObjectSnapshot(*this, std::move(objects));
}

void Engine::RunFixedSteps() {
  const double step = options_.fixedDeltaTime;
  while (accumulator_ + 1e-9 >= step) {
    accumulator_ -= step;
    fixedTime_ += step;
    inFixedStep_ = true;
    ForEachLiveBehaviour("FixedUpdate", [](Behaviour& b) { b.FixedUpdate(); });
    for (EngineModule* m : modules_) m->PhysicsStep(static_cast<float>(step));
    for (EngineModule* m : modules_) m->AfterPhysicsStep();
    inFixedStep_ = false;
  }
}

// ---------------------------------------------------------------- scene loading

void Engine::TearDown(Scene& scene) {
  NoteStructureChanged();
  for (auto& o : scene.objects_) {
    if (!o->transform().parent() && !o->markedForDestroy_) MarkHierarchy(*o);
  }
  for (auto& o : scene.objects_) {
    for (auto& c : o->components_) {
      c->markedForDestroy_ = true;
      SendDisable(*c);
    }
  }
  for (auto& o : scene.objects_) {
    for (auto& c : o->components_) {
      if (c->awake_) Guarded(*c, "OnDestroy", [&] { c->OnDestroy(); });
    }
  }
  // Objects of other scenes parented here would dangle; cut them loose first.
  for (auto& o : scene.objects_) {
    Transform& t = o->transform();
    for (Transform* child : std::vector<Transform*>(t.children_)) {
      if (child->gameObject().scene_ != &scene) {
        std::erase(t.children_, child);
        child->parent_ = nullptr;
        child->gameObject().RefreshActiveInHierarchy();
      }
    }
  }
  scene.objects_.clear();
  NoteStructureChanged();
}

void Engine::RequestLoad(const std::string& name) {
  WC_CHECK_MAIN_THREAD("SceneManager::LoadScene");
  if (!sceneSource_ || !sceneSource_->Exists(name)) {
    Log::Error("Scene '" + name + "' couldn't be loaded because it is not in the build.");
    return;
  }
  pendingLoad_ = name;
}

std::shared_ptr<AsyncOperation> Engine::RequestLoadAsync(const std::string& name) {
  WC_CHECK_MAIN_THREAD("SceneManager::LoadSceneAsync");
  auto op = std::make_shared<AsyncOperation>();
  if (!sceneSource_ || !sceneSource_->Exists(name)) {
    Log::Error("Scene '" + name + "' couldn't be loaded because it is not in the build.");
    return nullptr;
  }
  auto read = std::make_shared<SceneRead>();
  sceneReads_->Post([source = sceneSource_, name, read] {
    std::unique_ptr<ParsedScene> parsed;
    std::string error;
    try {
      parsed = source->Read(name);
    } catch (const std::exception& e) {
      error = e.what();
    }
    std::lock_guard lock(read->mutex);
    read->parsed = std::move(parsed);
    read->error = std::move(error);
    read->ready = true;
  });
  asyncLoads_.push_back(AsyncLoad{name, op, std::move(read)});
  return op;
}

bool Engine::sceneLoadPending() const {
  if (pendingLoad_) return true;
  return std::any_of(asyncLoads_.begin(), asyncLoads_.end(),
                     [](const AsyncLoad& load) { return load.operation->allowSceneActivation; });
}

void Engine::ApplyPendingLoads() {
  if (pendingLoad_) {
    std::string name = *pendingLoad_;
    pendingLoad_.reset();
    try {
      auto parsed = sceneSource_->Read(name);
      BuildAndSwapScene(name, parsed.get(), nullptr);
    } catch (const std::exception& e) {
      Log::Error(e.what());
    }
  }
  for (auto it = asyncLoads_.begin(); it != asyncLoads_.end();) {
    AsyncLoad& load = *it;
    bool ready = false;
    {
      std::lock_guard lock(load.read->mutex);
      ready = load.read->ready;
    }
    if (!ready) {
      load.operation->progress_ = std::max(load.operation->progress_, 0.1f);
      ++it;
      continue;
    }
    load.operation->progress_ = 0.9f;
    if (!load.operation->allowSceneActivation) {
      ++it;
      continue;
    }
    if (!load.read->parsed) {
      Log::Error(load.read->error);
    } else {
      try {
        BuildAndSwapScene(load.name, load.read->parsed.get(), nullptr);
      } catch (const std::exception& e) {
        Log::Error(e.what());
      }
    }
    load.operation->progress_ = 1.0f;
    load.operation->done_ = true;
    it = asyncLoads_.erase(it);
  }
}

bool Engine::BuildAndSwapScene(const std::string& name, const ParsedScene* parsed,
                               const std::function<void(Scene&)>* build) {
  auto fresh = std::make_unique<Scene>(name);
  {
    BuildScope scope(*this);
    try {
      if (build) {
        (*build)(*fresh);
      } else {
        sceneSource_->Build(*parsed, *fresh);
      }
    } catch (...) {
      fresh->objects_.clear();  // never woke: no hooks to run
      throw;
    }
  }
  TearDown(*activeScene_);
  delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(),
                                [](const DelayedCall& d) { return d.owner.IsEmpty(); }),
                 delayed_.end());
  activeScene_ = std::move(fresh);
  NoteStructureChanged();
  std::vector<GameObject*> roots = activeScene_->RootObjects();
  for (GameObject* root : roots) WakeHierarchy(*root);
  for (EngineModule* m : modules_) m->OnSceneLoaded(*activeScene_);
  sceneLoaded_.Invoke(*activeScene_);
  return true;
}

bool Engine::ReplaceSceneNow(const std::string& name, const std::function<void(Scene&)>& build) {
  WC_CHECK_MAIN_THREAD("Engine::ReplaceSceneNow");
  try {
    return BuildAndSwapScene(name, nullptr, &build);
  } catch (const std::exception& e) {
    Log::Error(e.what());
    return false;
  }
}

bool Engine::LoadFirstScene(const std::string& name) {
  WC_CHECK_MAIN_THREAD("Engine::LoadFirstScene");
  if (!sceneSource_ || !sceneSource_->Exists(name)) {
    Log::Error("Scene '" + name + "' couldn't be loaded because it is not in the build.");
    return false;
  }
  try {
    auto parsed = sceneSource_->Read(name);
    return BuildAndSwapScene(name, parsed.get(), nullptr);
  } catch (const std::exception& e) {
    Log::Error(e.what());
    return false;
  }
}

}  // namespace wc
