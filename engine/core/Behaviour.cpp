#include "engine/core/Behaviour.h"

#include "engine/core/Engine.h"

namespace wc {

void Behaviour::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  if (Engine::HasCurrent()) Engine::Current().OnBehaviourEnabledChanged(*this);
}

bool Behaviour::isActiveAndEnabled() const { return enabled_ && gameObject().activeInHierarchy(); }

void Behaviour::InvokeCallable(std::string key, std::function<void(Behaviour&)> call, float seconds) {
  Engine::Current().AddDelayedCall(*this, std::move(key), std::move(call), seconds);
}

void Behaviour::CancelInvokeKey(const std::string& key) { Engine::Current().CancelDelayedCalls(*this, &key); }

bool Behaviour::IsInvokingKey(const std::string& key) const { return Engine::Current().HasDelayedCall(*this, key); }

void Behaviour::CancelInvoke() { Engine::Current().CancelDelayedCalls(*this, nullptr); }

RoutineHandle Behaviour::StartCoroutine(Routine routine) {
  return Engine::Current().StartRoutine(*this, std::move(routine));
}

void Behaviour::StopCoroutine(RoutineHandle handle) { Engine::Current().StopRoutine(handle); }

void Behaviour::StopAllCoroutines() { Engine::Current().StopRoutinesOf(*this); }


}  // namespace wc
