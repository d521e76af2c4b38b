#pragma once
// Internals of Tween.h: the shared state behind a handle and the value tween template.
#include <algorithm>
#include <functional>
#include <string>
#include <memory>
#include <vector>

#include "engine/core/CallGuard.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"

namespace wc::tween::detail {

// A callback that fails is logged; the tween (and the others in the frame) go on.
inline void Fire(const std::function<void()>& callback, const char* which) {
  if (callback) CallGuarded(std::string("A tween's ") + which + " callback", callback);
}


inline float LerpValue(float a, float b, float k) { return a + (b - a) * k; }
inline Vector2 LerpValue(Vector2 a, Vector2 b, float k) { return a + (b - a) * k; }
inline Vector3 LerpValue(Vector3 a, Vector3 b, float k) { return a + (b - a) * k; }
inline Color LerpValue(Color a, Color b, float k) {
  return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, a.a + (b.a - a.a) * k};
}

struct Core : std::enable_shared_from_this<Core> {
  virtual ~Core() = default;

  float duration = 0;
  float delay = 0;
  Ease ease = kDefaultTweenEase;
  bool autoKill = true;
  bool playing = true;
  bool started = false;    // startup done (start values captured)
  bool completed = false;  // reached its end
  bool killed = false;
  bool sequenced = false;  // owned by a sequence, not updated on its own
  float elapsedDelay = 0;
  float position = 0;      // 0..duration
  std::vector<ObjectId> links;
  std::function<void()> onStart, onUpdate, onComplete, onKill;

  // True while every linked object exists.
  bool LinksAlive() const {
    for (ObjectId id : links) {
      if (!Object::Lookup(id)) return false;
    }
    return true;
  }
  bool IsLinkedTo(ObjectId id) const { return std::find(links.begin(), links.end(), id) != links.end(); }

  void EnsureStarted() {
    if (started) return;
    started = true;
    Startup();
    Fire(onStart, "OnStart");
  }
  // Places the tween at `pos` (clamped to 0..duration) and applies its value. `fireNested` lets a sequence
  // run its children's callbacks for ground it covers.
  virtual void Goto(float pos, bool fireNested) = 0;
  virtual void Startup() {}

  float Fraction(float pos) const { return duration > 0 ? std::clamp(pos / duration, 0.0f, 1.0f) : 1.0f; }
};

template <class V>
struct ValueCore final : Core {
  std::function<V()> get;
  std::function<void(V)> set;
  V from{};
  V end{};
  bool snapping = false;
  std::function<V(V)> snap;

  void Startup() override {
    if (LinksAlive()) from = get();
  }
  void Goto(float pos, bool /*fireNested*/) override {
    position = std::clamp(pos, 0.0f, duration);
    if (!LinksAlive()) return;
    float k = Evaluate(ease, Fraction(position));
    V v = LerpValue(from, end, k);
    if (snapping && snap) v = snap(v);
    set(v);
  }
};

struct CallbackCore final : Core {
  void Goto(float pos, bool /*fireNested*/) override { position = std::clamp(pos, 0.0f, duration); }
};

struct SequenceCore final : Core {
  struct Child {
    std::shared_ptr<Core> tween;
    float start;
  };
  std::vector<Child> children;
  float lastInsertTime = 0;

  SequenceCore() { ease = kDefaultSequenceEase; }

  void Add(std::shared_ptr<Core> t, float at) {
    if (!t || t->sequenced || t->killed || t.get() == this) return;
    t->sequenced = true;
    t->autoKill = false;
    at += t->delay;
    t->delay = 0;
    lastInsertTime = at;
    children.push_back({t, at});
    duration = std::max(duration, at + t->duration);
  }

  void Goto(float pos, bool fireNested) override {
    position = std::clamp(pos, 0.0f, duration);
    if (!LinksAlive()) return;
    // The sequence's easing bends the time of the whole timeline; each child then eases its own part.
    float t = duration > 0 ? Evaluate(ease, Fraction(position)) * duration : duration;
    // At the sequence's end every child is at its own end: start + length may not sum back exactly in floats.
    const bool atEnd = position >= duration;
    for (Child& c : children) {
      Core& k = *c.tween;
      if (k.killed) continue;
      if (t < c.start) {
        if (k.started && !k.completed) k.Goto(0, fireNested);
        continue;
      }
      k.EnsureStarted();
      float local = atEnd ? k.duration : std::min(t - c.start, k.duration);
      if (k.duration - local < 1e-5f) local = k.duration;
      k.Goto(local, fireNested);
      if (fireNested) Fire(k.onUpdate, "OnUpdate");
      if (local >= k.duration && !k.completed) {
        k.completed = true;
        if (fireNested) Fire(k.onComplete, "OnComplete");
      }
    }
  }
};

}  // namespace wc::tween::detail

namespace wc::tween {

template <class V>
Tween To(std::function<V()> get, std::function<void(V)> set, V end, float duration, const Object* target) {
  auto core = std::make_shared<detail::ValueCore<V>>();
  core->get = std::move(get);
  core->set = std::move(set);
  core->end = end;
  core->duration = std::max(0.0f, duration);
  if (target) core->links.push_back(target->Id());
  Context::Current().Get<Manager>().Add(core);
  return Tween::FromCore(core);
}

}  // namespace wc::tween
