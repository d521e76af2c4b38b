// The engine's delayed calls (Behaviour::Invoke) and routines (Behaviour::StartCoroutine).
#include <algorithm>

#include "engine/core/Check.h"
#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/core/HookGuard.h"
#include "engine/core/Log.h"

namespace wc {

using engine_detail::Guarded;

// ---------------------------------------------------------------- delayed calls

void Engine::AddDelayedCall(Behaviour& owner, std::string key, std::function<void(Behaviour&)> call, float seconds) {
  WC_CHECK_MAIN_THREAD("Invoke");
  // A negative delay counts as zero. Even then the call is only queued here and waits for
  // RunDelayedCalls.
  delayed_.push_back({Ref<Behaviour>(owner), time_ + std::max(0.0f, seconds), delayedOrder_++, std::move(key),
                      std::move(call)});
}

// A null key cancels all of the owner's calls.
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
  // Due calls leave delayed_ before one of them runs, so a call may queue another without
  // disturbing the loop. The new one waits for a later pass, even with a delay of zero.
  std::vector<DelayedCall> due;
  for (auto it = delayed_.begin(); it != delayed_.end();) {
    if (it->due <= time_ + 1e-9) {
      due.push_back(std::move(*it));
      it = delayed_.erase(it);
    } else {
      ++it;
    }
  }
  // The sort is not stable, so order settles ties. Calls due at 2.0 (order 5), 1.5 (order 7) and
  // 2.0 (order 3) run as 7, 3, 5.
  std::sort(due.begin(), due.end(), [](const DelayedCall& a, const DelayedCall& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  for (auto& d : due) {
    // The owner is looked up just before its call, because an earlier call in this pass may have
    // destroyed it.
    if (Behaviour* b = d.owner.Get(); b && !b->markedForDestroy_) Guarded(*b, "Invoke", [&] { d.call(*b); });
  }
}

// ---------------------------------------------------------------- routines

namespace {
double RoutineNow() {
  const Engine* engine = Context::FindInCurrent<Engine>();
  return engine ? engine->unscaledFrameTime() : 0.0;
}
}  // namespace

// Rethrows only to learn the type. The exception ends here and the coroutine goes on to its final
// suspend point, so a parent waiting for it continues as if it had finished normally.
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
  WC_CHECK_MAIN_THREAD("StartCoroutine");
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
      // Leaving the loop at once is required: the routine may have started others and grown
      // routines_, which invalidates the iterators. The slot itself stays put, as it is held by
      // pointer.
      break;
    }
  }
  return handle;
}

// Runs the innermost routine, at the back of the stack, until it has to wait. Each routine below
// it is waiting for the one above. The owner is tested every round, since the code just resumed
// may have destroyed it.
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
      // Clearing the wait lets the parent resume in this same call, so a finished child costs no
      // extra frame.
      if (!slot.stack.empty()) slot.stack.back().promise().wait = Routine::Wait::None;
      continue;
    }
    auto& p = top.promise();
    bool ready = false;
    switch (p.wait) {
      case Routine::Wait::None: ready = true; break;
      // Here resumeAt holds a frame number, not a time. A routine that yields in frame 10 stores
      // 10, fails 10 > 10 and goes on in frame 11.
      case Routine::Wait::NextFrame: ready = frameCount_ > p.resumeAt; break;
      case Routine::Wait::Until: ready = time_ + 1e-9 >= p.resumeAt; break;
      case Routine::Wait::Condition: ready = !p.condition || p.condition(); break;
      case Routine::Wait::Child:
        if (p.child) {
          slot.stack.push_back(p.child);
          // The stack owns the child from here on; a handle left in the promise would be destroyed
          // twice by DestroyRoutineSlot.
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
  // Finished slots are only flagged; RunRoutines frees them after its pass, so its indexes stay
  // valid meanwhile.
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
    // Covers a child that was awaited but not yet moved to the stack, as when a routine stops
    // itself and then awaits another.
    if (it->promise().child) it->promise().child.destroy();
    it->destroy();
  }
  slot.stack.clear();
  slot.stopped = true;
}

void Engine::StopRoutine(RoutineHandle handle) {
  for (auto& slot : routines_) {
    if (slot->id == handle.id) {
      // Only flagged, because a routine may stop itself, and a coroutine must not be destroyed
      // while it is running.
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

}  // namespace wc
