#pragma once
// Tweens and sequences. A tween changes one value of a target from the value it has when the tween starts
// to an end value over a duration, with an easing curve; a sequence lays tweens, gaps and callbacks out on
// one timeline. Everything plays at once, advances in the frame's render preparation (before UI layout),
// is removed when done, and dies with its target's object.
//
//   Sequence s = DOTween::Sequence();
//   s.Append(DOMove(coin, p + offset, 0.5f));
//   s.SetEase(Ease::OutQuad);                 // the whole timeline as one piece
//   s.Append(DOMove(coin, target, 0.5f).SetEase(Ease::Linear).SetDelay(0.05f));
//   s.OnComplete([] { ... });
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"

namespace wc::tween {

namespace detail {
struct Core;
}

class Sequence;

// A handle on a tween or a sequence; copies share it. An empty handle (default) accepts every call and
// does nothing, and so does one whose tween has finished or been killed.
class Tween {
 public:
  Tween() = default;
  explicit operator bool() const { return core_ != nullptr; }

  Tween& SetEase(Ease ease);
  // Waits this long before starting. Inside a sequence the delay becomes part of the tween's place on the
  // timeline, so set it before appending.
  Tween& SetDelay(float seconds);
  Tween& OnStart(std::function<void()> callback);
  Tween& OnUpdate(std::function<void()> callback);
  Tween& OnComplete(std::function<void()> callback);
  Tween& OnKill(std::function<void()> callback);
  // Kills the tween when this object is destroyed (property tweens are linked to their target already).
  Tween& SetLink(const Object& object);
  // Keeps a finished tween so it can be completed, rewound or replayed; off by default.
  Tween& SetAutoKill(bool autoKill);

  // Jumps to the end state at once and fires OnComplete. `withCallbacks` also fires the callbacks of the
  // tweens and callbacks nested in a sequence that had not run yet.
  void Complete(bool withCallbacks = false);
  // Stops the tween where it is (or at its end when `complete`), fires OnKill and frees it.
  void Kill(bool complete = false);
  void Pause();
  void Play();

  bool IsActive() const;
  bool IsPlaying() const;
  bool IsComplete() const;
  // Length without the delay.
  float Duration() const;
  // Time played since the delay ended.
  float Elapsed() const;

 protected:
  friend class Sequence;
  friend class Manager;
  explicit Tween(std::shared_ptr<detail::Core> core) : core_(std::move(core)) {}
  std::shared_ptr<detail::Core> core_;

 public:
  // For the factory functions.
  static Tween FromCore(std::shared_ptr<detail::Core> core) { return Tween(std::move(core)); }
  const std::shared_ptr<detail::Core>& core() const { return core_; }
};

class Sequence : public Tween {
 public:
  Sequence() = default;

  // Adds at the end of the timeline.
  Sequence& Append(const Tween& tween);
  // Adds at the start of the last added tween, so both run together.
  Sequence& Join(const Tween& tween);
  Sequence& Insert(float atPosition, const Tween& tween);
  Sequence& AppendInterval(float seconds);
  Sequence& PrependInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> callback);
  Sequence& InsertCallback(float atPosition, std::function<void()> callback);

  Sequence& SetEase(Ease ease) { Tween::SetEase(ease); return *this; }
  Sequence& SetDelay(float seconds) { Tween::SetDelay(seconds); return *this; }
  Sequence& OnComplete(std::function<void()> cb) { Tween::OnComplete(std::move(cb)); return *this; }
  Sequence& OnKill(std::function<void()> cb) { Tween::OnKill(std::move(cb)); return *this; }
  Sequence& SetLink(const Object& object) { Tween::SetLink(object); return *this; }

 private:
  friend class DOTween;
  explicit Sequence(std::shared_ptr<detail::Core> core) : Tween(std::move(core)) {}
};

// The running tweens.
class Manager {
 public:
  // One per context, made the first time it is asked for.
  using CreatedOnFirstUse = void;
  // Advances every playing top-level tween by `deltaSeconds`. Tweens made during the update wait for the
  // next one.
  void Update(float deltaSeconds);
  // Kills (without completing) every tween whose target or link is `object`.
  int KillTweensOf(const Object& object, bool complete = false);
  void KillAll();
  // Tweens playing or waiting, not counting those inside sequences.
  std::size_t ActiveCount() const;

  void Add(std::shared_ptr<detail::Core> core);

 private:
  std::vector<std::shared_ptr<detail::Core>> active_;
};

class DOTween {
 public:
  static tween::Sequence Sequence();
  static int Kill(const Object& target, bool complete = false) {
    return Context::Current().Get<Manager>().KillTweensOf(target, complete);
  }
  static void KillAll() { Context::Current().Get<Manager>().KillAll(); }
};

// Calls `callback` after `seconds` of game time.
Tween DelayedCall(float seconds, std::function<void()> callback);

// A tween of any value: `get` is read when the tween starts, `set` receives each step. `target` (optional)
// links the tween to an object's life. V is float, Vector2, Vector3 or Color.
template <class V>
Tween To(std::function<V()> get, std::function<void(V)> set, V end, float duration, const Object* target = nullptr);

}  // namespace wc::tween

#include "engine/tween/TweenCore.h"
