#include "engine/core/Engine.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/NoThreads.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

namespace wc {
namespace {
Engine* gCurrent = nullptr;

// A failing hook is logged and the frame goes on, as a player expects of a game that hits a bug.
template <class F>
void Guarded(const Component& c, const char* hook, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error(c.TypeName() + "." + hook + " on '" + c.gameObject().name + "' failed: " + e.what());
  } catch (...) {
    Log::Error(c.TypeName() + "." + hook + " on '" + c.gameObject().name + "' failed");
  }
}
}

Engine::Engine(EngineOptions options)
    : options_(options),
      activeScene_(std::make_unique<Scene>("Untitled")),
      persistentScene_(std::make_unique<Scene>("DontDestroyOnLoad")),
      startWall_(std::chrono::steady_clock::now()) {
  if (gCurrent) throw std::logic_error("only one engine may run at a time");
  gCurrent = this;
  MainThread::BindToCurrentThread();
  Random::InitState(options_.randomSeed);
}

Engine::~Engine() {
  for (auto& load : asyncLoads_) {
    if (load.parsed.valid()) load.parsed.wait();
  }
  TearDown(*activeScene_);
  TearDown(*persistentScene_);
  for (auto& slot : routines_) DestroyRoutineSlot(*slot);
  routines_.clear();
  delayed_.clear();
  activeScene_.reset();
  persistentScene_.reset();
  gCurrent = nullptr;
}

Engine& Engine::Current() {
  if (!gCurrent) throw std::logic_error("no engine is running");
  return *gCurrent;
}

bool Engine::HasCurrent() { return gCurrent != nullptr; }

void Engine::RemoveModule(EngineModule* module) { std::erase(modules_, module); }

double Engine::realtimeSinceStartup() const {
  if (options_.headless) return time_;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - startWall_).count();
}

// ---------------------------------------------------------------- the frame

void Engine::Frame(std::optional<float> deltaSeconds) {
  float dt = deltaSeconds.value_or(options_.virtualFrameSeconds);
  dt = std::clamp(dt, 0.0f, options_.maximumDeltaTime) * timeScale_;
  ++frameCount_;
  deltaTime_ = dt;
  time_ += dt;

  // 1. events and pause notices
  for (EngineModule* m : modules_) m->PollEvents();
  DeliverPauseNotices();
  // 2. work from other threads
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

std::vector<GameObject*> Engine::SnapshotObjects() const {
  // Hooks may move objects between scenes (DontDestroyOnLoad) or create new ones; a pass walks the objects that
  // existed when it began. None is freed before the destroy queue is flushed, so the pointers stay valid.
  std::vector<GameObject*> objects;
  objects.reserve(activeScene_->objects_.size() + persistentScene_->objects_.size());
  for (Scene* scene : {activeScene_.get(), persistentScene_.get()}) {
    for (auto& o : scene->objects_) objects.push_back(o.get());
  }
  return objects;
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

// ---------------------------------------------------------------- delayed calls

void Engine::AddDelayedCall(Behaviour& owner, std::string key, std::function<void(Behaviour&)> call, float seconds) {
  delayed_.push_back({Ref<Behaviour>(owner), time_ + std::max(0.0f, seconds), delayedOrder_++, std::move(key),
                      std::move(call)});
}

void Engine::CancelDelayedCalls(const Behaviour& owner, const std::string* key) {
  std::erase_if(delayed_, [&](const DelayedCall& d) {
    return d.owner.Id() == owner.Id() && (!key || d.key == *key);
  });
}

bool Engine::HasDelayedCall(const Behaviour& owner, const std::string& key) const {
  return std::any_of(delayed_.begin(), delayed_.end(),
                     [&](const DelayedCall& d) { return d.owner.Id() == owner.Id() && d.key == key; });
}

void Engine::RunDelayedCalls() {
  std::erase_if(delayed_, [](const DelayedCall& d) { return d.owner.IsEmpty(); });
  std::vector<DelayedCall> due;
  for (auto it = delayed_.begin(); it != delayed_.end();) {
    if (it->due <= time_ + 1e-9) {
      due.push_back(std::move(*it));
      it = delayed_.erase(it);
    } else {
      ++it;
    }
  }
  std::sort(due.begin(), due.end(), [](const DelayedCall& a, const DelayedCall& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  for (auto& d : due) {
    if (Behaviour* b = d.owner.Get(); b && !b->markedForDestroy_) Guarded(*b, "Invoke", [&] { d.call(*b); });
  }
}

// ---------------------------------------------------------------- routines

namespace {
double RoutineNow() { return Engine::HasCurrent() ? Engine::Current().unscaledFrameTime() : 0.0; }
}  // namespace

void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("Routine failed: ") + e.what());
  } catch (...) {
    Log::Error("Routine failed");
  }
}

std::suspend_always Routine::promise_type::await_transform(Seconds s) {
  wait = Wait::Until;
  resumeAt = RoutineNow() + static_cast<double>(std::max(0.0f, s.seconds));
  return {};
}

RoutineHandle Engine::StartRoutine(Behaviour& owner, Routine routine) {
  if (!routine.Valid()) return {};
  auto slot = std::make_unique<RoutineSlot>();
  slot->id = nextRoutineId_++;
  slot->owner = Ref<Behaviour>(owner);
  slot->stack.push_back(routine.Release());
  RoutineSlot& s = *slot;
  routines_.push_back(std::move(slot));
  RoutineHandle handle{s.id};
  // Runs at once up to its first wait, as the caller expects.
  for (auto& r : routines_) {
    if (r->id == handle.id) {
      DriveRoutine(*r);
      break;
    }
  }
  return handle;
}

void Engine::DriveRoutine(RoutineSlot& slot) {
  while (!slot.stopped && !slot.stack.empty()) {
    if (!slot.owner || slot.owner->markedForDestroy_) {
      slot.stopped = true;
      break;
    }
    Routine::Handle top = slot.stack.back();
    if (top.done()) {
      top.destroy();
      slot.stack.pop_back();
      if (!slot.stack.empty()) slot.stack.back().promise().wait = Routine::Wait::None;
      continue;
    }
    auto& p = top.promise();
    bool ready = false;
    switch (p.wait) {
      case Routine::Wait::None: ready = true; break;
      case Routine::Wait::NextFrame: ready = frameCount_ > p.resumeAt; break;
      case Routine::Wait::Until: ready = time_ + 1e-9 >= p.resumeAt; break;
      case Routine::Wait::Condition: ready = !p.condition || p.condition(); break;
      case Routine::Wait::Child:
        if (p.child) {
          slot.stack.push_back(p.child);
          p.child = {};
          continue;
        }
        ready = false;
        break;
    }
    if (!ready) break;
    p.wait = Routine::Wait::None;
    top.resume();
    if (p.wait == Routine::Wait::NextFrame) p.resumeAt = frameCount_;
  }
  if (slot.stack.empty()) slot.stopped = true;
  if (slot.stopped) routinesDirty_ = true;
}

void Engine::RunRoutines() {
  // Routines started during this pass wait for the next frame.
  std::size_t count = routines_.size();
  for (std::size_t i = 0; i < count; ++i) {
    RoutineSlot& slot = *routines_[i];
    if (slot.stopped) continue;
    Behaviour* owner = slot.owner.Get();
    if (!owner || owner->markedForDestroy_) {
      slot.stopped = true;
      routinesDirty_ = true;
      continue;
    }
    if (!owner->gameObject().activeInHierarchy()) continue;
    DriveRoutine(slot);
  }
  if (routinesDirty_) {
    for (auto& slot : routines_) {
      if (slot->stopped) DestroyRoutineSlot(*slot);
    }
    std::erase_if(routines_, [](const auto& s) { return s->stopped; });
    routinesDirty_ = false;
  }
}

void Engine::DestroyRoutineSlot(RoutineSlot& slot) {
  for (auto it = slot.stack.rbegin(); it != slot.stack.rend(); ++it) {
    if (it->promise().child) it->promise().child.destroy();
    it->destroy();
  }
  slot.stack.clear();
  slot.stopped = true;
}

void Engine::StopRoutine(RoutineHandle handle) {
  for (auto& slot : routines_) {
    if (slot->id == handle.id) {
      slot->stopped = true;
      routinesDirty_ = true;
    }
  }
}

void Engine::StopRoutinesOf(const Behaviour& owner) {
  for (auto& slot : routines_) {
    if (slot->owner.Id() == owner.Id()) {
      slot->stopped = true;
      routinesDirty_ = true;
    }
  }
}

std::size_t Engine::RunningRoutineCount() const {
  return static_cast<std::size_t>(
      std::count_if(routines_.begin(), routines_.end(), [](const auto& s) { return !s->stopped; }));
}

// ---------------------------------------------------------------- objects and lifecycle

GameObject* Engine::CreateGameObject(std::string name, Transform* parent) {
  Scene& scene = parent && parent->gameObject().scene() ? *parent->gameObject().scene() : *activeScene_;
  GameObject* o = scene.CreateObject(std::move(name), parent);
  if (!IsBuilding()) WakeHierarchy(*o);
  return o;
}

void Engine::OnComponentAttached(Component& c) {
  NoteStructureChanged();
  if (IsBuilding() || !c.gameObject().activeInHierarchy()) return;
  if (!c.awake_) {
    c.awake_ = true;
    Guarded(c, "Awake", [&] { c.Awake(); });
  }
  SendEnable(c);
}

void Engine::SendEnable(Component& c) {
  if (c.enabledNotified_ || c.markedForDestroy_) return;
  auto* b = dynamic_cast<Behaviour*>(&c);
  if (b && !b->enabled_) return;
  c.enabledNotified_ = true;
  Guarded(c, "OnEnable", [&] { c.OnEnable(); });
  if (b && !b->started_) hasPendingStarts_ = true;
}

void Engine::SendDisable(Component& c) {
  if (!c.enabledNotified_) return;
  c.enabledNotified_ = false;
  Guarded(c, "OnDisable", [&] { c.OnDisable(); });
}

void Engine::Wake(GameObject& o) {
  if (o.markedForDestroy_ || !o.activeInHierarchy()) return;
  for (std::size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    if (c.markedForDestroy_) continue;
    if (!c.awake_) {
      c.awake_ = true;
      Guarded(c, "Awake", [&] { c.Awake(); });
    }
    SendEnable(c);
  }
}

void Engine::WakeHierarchy(GameObject& root) {
  // File order: the object, then its children depth first.
  std::vector<GameObject*> order;
  std::vector<GameObject*> todo{&root};
  while (!todo.empty()) {
    GameObject* o = todo.back();
    todo.pop_back();
    order.push_back(o);
    auto& kids = o->transform().children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) todo.push_back(&(*it)->gameObject());
  }
  for (GameObject* o : order) Wake(*o);
}

void Engine::OnActiveChanged(GameObject& object, bool was) {
  bool now = object.activeInHierarchy();
  if (was == now || IsBuilding()) return;
  if (now) {
    WakeHierarchy(object);
    return;
  }
  std::vector<GameObject*> todo{&object};
  while (!todo.empty()) {
    GameObject* o = todo.back();
    todo.pop_back();
    for (auto& c : o->components_) {
      SendDisable(*c);
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) StopRoutinesOf(*b);
    }
    for (Transform* t : o->transform().children()) todo.push_back(&t->gameObject());
  }
}

void Engine::OnBehaviourEnabledChanged(Behaviour& b) {
  if (IsBuilding() || !b.gameObject().activeInHierarchy() || b.markedForDestroy_) return;
  if (b.enabled_) {
    if (!b.awake_) {
      b.awake_ = true;
      Guarded(b, "Awake", [&] { b.Awake(); });
    }
    SendEnable(b);
  } else {
    SendDisable(b);
  }
}

void Engine::MarkHierarchy(GameObject& object) {
  object.markedForDestroy_ = true;
  for (Transform* t : object.transform().children()) MarkHierarchy(t->gameObject());
}

void Engine::Destroy(GameObject& object) {
  // Marked at once, so the object gets no more hooks and lookups pass it over; freed when the queue is flushed.
  if (object.markedForDestroy_) return;
  MarkHierarchy(object);
  destroyObjects_.push_back(Ref<GameObject>(object));
}

void Engine::Destroy(Component& component) {
  if (dynamic_cast<Transform*>(&component)) {
    Log::Error("Destroying a Transform is not allowed; destroy its object instead.");
    return;
  }
  if (component.markedForDestroy_) return;
  component.markedForDestroy_ = true;
  destroyComponents_.push_back(Ref<Component>(component));
}

void Engine::FlushDestroyQueue() {
  // Destroying may queue more (OnDestroy handlers); loop until quiet.
  while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
    auto components = std::move(destroyComponents_);
    destroyComponents_.clear();
    for (auto& ref : components) {
      Component* c = ref.Get();
      if (!c) continue;
      SendDisable(*c);
      if (auto* b = dynamic_cast<Behaviour*>(c)) StopRoutinesOf(*b);
      if (c->awake_) Guarded(*c, "OnDestroy", [&] { c->OnDestroy(); });
      auto& list = c->gameObject_->components_;
      std::erase_if(list, [c](const auto& p) { return p.get() == c; });
      NoteStructureChanged();
    }
    auto objects = std::move(destroyObjects_);
    destroyObjects_.clear();
    for (auto& ref : objects) {
      if (GameObject* o = ref.Get()) DestroyNow(*o);
    }
  }
}

void Engine::DestroyNow(GameObject& object) {
  NoteStructureChanged();
  Scene* scene = object.scene_;
  MarkHierarchy(object);
  std::vector<GameObject*> todo{&object};
  std::vector<GameObject*> all;
  while (!todo.empty()) {
    GameObject* o = todo.back();
    todo.pop_back();
    all.push_back(o);
    for (Transform* t : o->transform().children()) todo.push_back(&t->gameObject());
  }
  for (GameObject* o : all) {
    for (auto& c : o->components_) {
      c->markedForDestroy_ = true;
      SendDisable(*c);
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) StopRoutinesOf(*b);
    }
  }
  for (GameObject* o : all) {
    for (auto& c : o->components_) {
      if (c->awake_) Guarded(*c, "OnDestroy", [&] { c->OnDestroy(); });
    }
  }
  if (Transform* p = object.transform().parent()) {
    auto& siblings = p->children_;
    std::erase(siblings, &object.transform());
    object.transform().parent_ = nullptr;
  }
  // Only this hierarchy goes now: other objects marked this frame still owe their own OnDisable/OnDestroy.
  if (scene) {
    std::unordered_set<const GameObject*> doomed(all.begin(), all.end());
    std::erase_if(scene->objects_, [&](const auto& o) { return doomed.count(o.get()) > 0; });
  }
  NoteStructureChanged();  // OnDestroy handlers may have looked things up among the freed objects
}

void Engine::MoveToPersistentScene(GameObject& object) {
  NoteStructureChanged();
  GameObject& root = object.transform().root().gameObject();
  Scene* from = root.scene_;
  if (!from || from == persistentScene_.get()) return;
  std::vector<GameObject*> subtree;
  std::vector<GameObject*> todo{&root};
  while (!todo.empty()) {
    GameObject* o = todo.back();
    todo.pop_back();
    subtree.push_back(o);
    for (Transform* t : o->transform().children()) todo.push_back(&t->gameObject());
  }
  // Keep creation order inside both scenes.
  auto& src = from->objects_;
  for (auto it = src.begin(); it != src.end();) {
    if (std::find(subtree.begin(), subtree.end(), it->get()) != subtree.end()) {
      (*it)->scene_ = persistentScene_.get();
      persistentScene_->objects_.push_back(std::move(*it));
      it = src.erase(it);
    } else {
      ++it;
    }
  }
}

void Engine::ForEachObject(const std::function<void(GameObject&)>& visit) const {
  for (Scene* s : {activeScene_.get(), persistentScene_.get()}) {
    for (std::size_t i = 0; i < s->objects_.size(); ++i) {
      if (!s->objects_[i]->markedForDestroy_) visit(*s->objects_[i]);
    }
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
      }
    }
  }
  scene.objects_.clear();
  NoteStructureChanged();
}

void Engine::RequestLoad(const std::string& name) {
  if (!sceneSource_ || !sceneSource_->Exists(name)) {
    Log::Error("Scene '" + name + "' couldn't be loaded because it is not in the build.");
    return;
  }
  pendingLoad_ = name;
}

std::shared_ptr<AsyncOperation> Engine::RequestLoadAsync(const std::string& name) {
  auto op = std::make_shared<AsyncOperation>();
  if (!sceneSource_ || !sceneSource_->Exists(name)) {
    Log::Error("Scene '" + name + "' couldn't be loaded because it is not in the build.");
    return nullptr;
  }
  std::shared_ptr<SceneSource> source = sceneSource_;
#ifdef WC_NO_THREADS
  // Without threads the file is read when the load is taken up, at the end of a frame.
  constexpr auto kReadPolicy = std::launch::deferred;
#else
  constexpr auto kReadPolicy = std::launch::async;
#endif
  AsyncLoad load{name, op, std::async(kReadPolicy, [source, name] { return source->Read(name); }), frameCount_};
  asyncLoads_.push_back(std::move(load));
  return op;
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
    // Headless runs replay exactly: the file is taken at the end of the frame after the request, however long
    // the worker took, so the new scene's first frame never depends on the machine's load.
    if (options_.headless && load.requestedFrame < frameCount_) load.parsed.wait();
    if (load.parsed.wait_for(std::chrono::seconds(0)) == std::future_status::timeout) {
      load.operation->progress_ = std::max(load.operation->progress_, 0.1f);
      ++it;
      continue;
    }
    load.operation->progress_ = 0.9f;
    if (!load.operation->allowSceneActivation) {
      ++it;
      continue;
    }
    try {
      auto parsed = load.parsed.get();
      BuildAndSwapScene(load.name, parsed.get(), nullptr);
    } catch (const std::exception& e) {
      Log::Error(e.what());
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
  try {
    return BuildAndSwapScene(name, nullptr, &build);
  } catch (const std::exception& e) {
    Log::Error(e.what());
    return false;
  }
}

bool Engine::LoadFirstScene(const std::string& name) {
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

// ---------------------------------------------------------------- static facades

float Time::time() { return static_cast<float>(Engine::Current().time()); }
float Time::deltaTime() { return Engine::Current().deltaTime(); }
float Time::fixedDeltaTime() { return Engine::Current().fixedDeltaTime(); }
void Time::SetFixedDeltaTime(float s) { Engine::Current().SetFixedDeltaTime(s); }
float Time::fixedTime() { return static_cast<float>(Engine::Current().fixedTime()); }
int Time::frameCount() { return Engine::Current().frameCount(); }
double Time::realtimeSinceStartup() { return Engine::Current().realtimeSinceStartup(); }
float Time::timeScale() { return Engine::Current().timeScale(); }
void Time::SetTimeScale(float s) { Engine::Current().SetTimeScale(s); }

void SceneManager::LoadScene(const std::string& name) { Engine::Current().RequestLoad(name); }
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
  return Engine::Current().RequestLoadAsync(name);
}
Scene& SceneManager::GetActiveScene() { return Engine::Current().activeScene(); }
bool SceneManager::SceneExists(const std::string& name) {
  auto* source = Engine::Current().sceneSource();
  return source && source->Exists(name);
}
Event<Scene&>& SceneManager::sceneLoaded() { return Engine::Current().sceneLoaded(); }
void DontDestroyOnLoad(GameObject& object) { Engine::Current().MoveToPersistentScene(object); }

void Application::Quit() { Engine::Current().RequestQuit(); }
bool Application::isPlaying() { return Engine::HasCurrent(); }
bool Application::isHeadless() { return Engine::Current().options().headless; }
void Application::NotifyPause(bool paused) { Engine::Current().NotifyPause(paused); }

}  // namespace wc
