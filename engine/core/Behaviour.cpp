/*
 * Passes a behaviour's enabling, delayed calls and coroutines on to the Engine of the current
 * context, with the behaviour itself as the owner. Only the enabled flag is kept here.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/Context.h"
#include "engine/core/Engine.h"

namespace wc {

void Behaviour::SetEnabled(bool value) {
  if (enabled_ == value) return;
  // Set before the engine is told, so the engine already sees the new value. Without an engine
  // only the flag changes.
  enabled_ = value;
  if (Context::HasInCurrent<Engine>()) Context::Current().Get<Engine>().OnBehaviourEnabledChanged(*this);
}

bool Behaviour::isActiveAndEnabled() const { return enabled_ && gameObject().activeInHierarchy(); }

void Behaviour::InvokeCallable(std::string key, std::function<void(Behaviour&)> call, float seconds) {
  Context::Current().Get<Engine>().AddDelayedCall(*this, std::move(key), std::move(call), seconds);
}

void Behaviour::CancelInvokeKey(const std::string& key) { Context::Current().Get<Engine>().CancelDelayedCalls(*this, &key); }

bool Behaviour::IsInvokingKey(const std::string& key) const { return Context::Current().Get<Engine>().HasDelayedCall(*this, key); }

// A null key stands for every delayed call of this behaviour, where CancelInvokeKey passes the key
// of one method.
void Behaviour::CancelInvoke() { Context::Current().Get<Engine>().CancelDelayedCalls(*this, nullptr); }

RoutineHandle Behaviour::StartCoroutine(Routine routine) {
  return Context::Current().Get<Engine>().StartRoutine(*this, std::move(routine));
}

void Behaviour::StopCoroutine(RoutineHandle handle) { Context::Current().Get<Engine>().StopRoutine(handle); }

void Behaviour::StopAllCoroutines() { Context::Current().Get<Engine>().StopRoutinesOf(*this); }


}  // namespace wc
