/*
 * Builds tweens and sequences through shared handles and advances them from a per-context Manager.
 * Handle calls change the shared core; Manager::Update then takes each top-level core through its
 * delay, start, steps, completion and kill. Cores flagged as sequenced are skipped there and
 * dropped from the list. Easing, delay and sequence layout must be set before the core starts,
 * because later changes are ignored.
 */
#include "engine/tween/Tween.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace wc::tween {
namespace {

// The flag is set before the callback runs, so a Kill from inside OnKill returns at once and the
// callback fires at most once.
void FinishKill(detail::Core& c) {
  if (c.killed) return;
  c.killed = true;
  auto k = std::move(c.onKill);
  detail::Fire(k, "OnKill");
}

// Skips any remaining delay, starts the core if needed and jumps to its end. OnComplete fires only
// the first time, even when withCallbacks is false, which is merely passed on to Goto.
void CompleteCore(detail::Core& c, bool withCallbacks) {
  if (c.killed || c.sequenced) return;
  c.elapsedDelay = c.delay;
  c.EnsureStarted();
  c.Goto(c.duration, withCallbacks);
  bool first = !c.completed;
  c.completed = true;
  if (first) detail::Fire(c.onComplete, "OnComplete");
  if (c.autoKill) FinishKill(c);
}

}  // namespace

Tween& Tween::SetEase(Ease ease) {
  if (core_ && !core_->started) core_->ease = ease;
  return *this;
}
Tween& Tween::SetDelay(float seconds) {
  if (core_ && !core_->started && !core_->sequenced) core_->delay = std::max(0.0f, seconds);
  return *this;
}
Tween& Tween::OnStart(std::function<void()> callback) {
  if (core_) core_->onStart = std::move(callback);
  return *this;
}
Tween& Tween::OnUpdate(std::function<void()> callback) {
  if (core_) core_->onUpdate = std::move(callback);
  return *this;
}
Tween& Tween::OnComplete(std::function<void()> callback) {
  if (core_) core_->onComplete = std::move(callback);
  return *this;
}
Tween& Tween::OnKill(std::function<void()> callback) {
  if (core_) core_->onKill = std::move(callback);
  return *this;
}
// Links add up; a later call does not replace an earlier one.
Tween& Tween::SetLink(const Object& object) {
  if (core_) core_->links.push_back(object.Id());
  return *this;
}
Tween& Tween::SetAutoKill(bool autoKill) {
  if (core_ && !core_->sequenced) core_->autoKill = autoKill;
  return *this;
}

void Tween::Complete(bool withCallbacks) {
  if (core_) CompleteCore(*core_, withCallbacks);
}
void Tween::Kill(bool complete) {
  if (!core_ || core_->killed || core_->sequenced) return;
  if (complete) CompleteCore(*core_, false);
  // Does nothing if completing already killed the tween; it is needed when auto-kill is off.
  FinishKill(*core_);
}
void Tween::Pause() {
  if (core_) core_->playing = false;
}
void Tween::Play() {
  if (core_) core_->playing = true;
}
bool Tween::IsActive() const { return core_ && !core_->killed; }
// A tween still waiting out its delay counts as playing.
bool Tween::IsPlaying() const { return IsActive() && core_->playing && !core_->completed; }
bool Tween::IsComplete() const { return core_ && core_->completed; }
float Tween::Duration() const { return core_ ? core_->duration : 0.0f; }
float Tween::Elapsed() const { return core_ ? core_->position : 0.0f; }

// ---------------------------------------------------------------- sequences

namespace {
// Gives null for an empty handle, a plain tween, or a started or killed sequence, so the builder
// methods then leave the timeline alone.
detail::SequenceCore* AsSequence(const std::shared_ptr<detail::Core>& core) {
  auto* s = dynamic_cast<detail::SequenceCore*>(core.get());
  if (s && s->started) {
    Log::Warning("tween: a sequence cannot change once it has started playing");
    return nullptr;
  }
  return s && !s->killed ? s : nullptr;
}
}  // namespace

Sequence& Sequence::Append(const Tween& tween) {
  if (auto* s = AsSequence(core_)) s->Add(tween.core(), s->duration);
  return *this;
}
Sequence& Sequence::Join(const Tween& tween) {
  // Uses the last insert time, not the end, so a gap appended in between does not move the joined
  // tween.
  if (auto* s = AsSequence(core_)) s->Add(tween.core(), s->lastInsertTime);
  return *this;
}
Sequence& Sequence::Insert(float atPosition, const Tween& tween) {
  if (auto* s = AsSequence(core_)) s->Add(tween.core(), std::max(0.0f, atPosition));
  return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
  // Only the end moves: at duration 0.5, a gap of 0.2 makes the next Append start at 0.7.
  if (auto* s = AsSequence(core_)) s->duration += std::max(0.0f, seconds);
  return *this;
}
Sequence& Sequence::PrependInterval(float seconds) {
  auto* s = AsSequence(core_);
  if (!s || seconds <= 0) return *this;
  // Children, join point and end must shift together, or a later Join would miss the tween it
  // should run beside.
  for (auto& c : s->children) c.start += seconds;
  s->lastInsertTime += seconds;
  s->duration += seconds;
  return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> callback) {
  return InsertCallback(core_ ? core_->duration : 0.0f, std::move(callback));
}
Sequence& Sequence::InsertCallback(float atPosition, std::function<void()> callback) {
  auto* s = AsSequence(core_);
  if (!s) return *this;
  auto c = std::make_shared<detail::CallbackCore>();
  c->onComplete = std::move(callback);
  float last = s->lastInsertTime;
  s->Add(c, std::max(0.0f, atPosition));
  s->lastInsertTime = last;  // a callback is not something to join to
  return *this;
}

Sequence DOTween::Sequence() {
  auto core = std::make_shared<detail::SequenceCore>();
  Context::Current().Get<Manager>().Add(core);
  return tween::Sequence(core);
}

// The wait is stored as the core's delay and the callback as its OnComplete, so Kill() before then
// drops the call, while Kill(true) runs it at once.
Tween DelayedCall(float seconds, std::function<void()> callback) {
  auto core = std::make_shared<detail::CallbackCore>();
  core->delay = std::max(0.0f, seconds);
  core->ease = Ease::Linear;
  core->onComplete = std::move(callback);
  Context::Current().Get<Manager>().Add(core);
  return Tween::FromCore(core);
}

// ---------------------------------------------------------------- manager

void Manager::Add(std::shared_ptr<detail::Core> core) { active_.push_back(std::move(core)); }

void Manager::Update(float deltaSeconds) {
  float dt = std::max(0.0f, deltaSeconds);
  // Callbacks may add or kill tweens, so the loop walks a copy; it also keeps each core alive
  // until the pass ends.
  auto snapshot = active_;
  for (auto& c : snapshot) {
    if (c->killed || c->sequenced) continue;
    // Checked before the paused test, so paused tweens with dead links are removed too. OnKill
    // does not fire here.
    if (!c->LinksAlive()) {
      // The target is gone: nothing left to animate, and callbacks could reach freed objects.
      c->killed = true;
      continue;
    }
    if (!c->playing || c->completed) continue;
    float step = dt;
    if (c->elapsedDelay < c->delay) {
      float need = c->delay - c->elapsedDelay;
      if (step < need) {
        c->elapsedDelay += step;
        continue;
      }
      c->elapsedDelay = c->delay;
      // Time left over from the delay is played in the same update: with 0.01 still to wait and a
      // step of 0.02, the tween advances 0.01.
      step -= need;
    }
    c->EnsureStarted();
    float pos = std::min(c->position + step, c->duration);
    c->Goto(pos, true);
    detail::Fire(c->onUpdate, "OnUpdate");
    // Goto or OnUpdate may have completed or killed the tween, so both flags are tested again to
    // avoid a second OnComplete.
    if (pos >= c->duration && !c->completed && !c->killed) {
      c->completed = true;
      detail::Fire(c->onComplete, "OnComplete");
      if (c->autoKill) FinishKill(*c);
    }
  }
  // Finished tweens with auto-kill off stay listed, and the loop passes over them.
  std::erase_if(active_, [](const auto& c) { return c->killed || c->sequenced; });
}

// Returns how many tweens it killed. They stay in the list until the next Update, which is why
// ActiveCount filters by flag.
int Manager::KillTweensOf(const Object& object, bool complete) {
  int n = 0;
  auto snapshot = active_;
  for (auto& c : snapshot) {
    if (c->killed || c->sequenced || !c->IsLinkedTo(object.Id())) continue;
    if (complete) CompleteCore(*c, false);
    FinishKill(*c);
    ++n;
  }
  return n;
}

std::size_t Manager::ActiveCount() const {
  return static_cast<std::size_t>(std::count_if(active_.begin(), active_.end(),
                                                [](const auto& c) { return !c->killed && !c->sequenced; }));
}

// Fires neither OnComplete nor OnKill. Setting the flag still matters: handles report inactive,
// and an Update under way skips the cores in its copy.
void Manager::KillAll() {
  auto snapshot = std::move(active_);
  active_.clear();
  for (auto& c : snapshot) {
    c->killed = true;
  }
}

}  // namespace wc::tween
