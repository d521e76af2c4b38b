#pragma once
// Base of game behaviours: the frame hooks, delayed calls of its own methods and timed routines.
#include <cstring>
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace wc {

class Collider;

class Behaviour : public Component {
 public:
  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  bool isActiveAndEnabled() const;

  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}

  // Calls a method of this behaviour after `seconds` of game time, unless the behaviour is destroyed first.
  // Virtual methods dispatch to the override, as a call by name would.
  template <class C>
  void Invoke(void (C::*method)(), float seconds) {
    static_assert(std::is_base_of_v<Behaviour, C>);
    InvokeCallable(MethodKey(method), [method](Behaviour& self) { (static_cast<C&>(self).*method)(); }, seconds);
  }
  template <class C>
  void CancelInvoke(void (C::*method)()) { CancelInvokeKey(MethodKey(method)); }
  template <class C>
  bool IsInvoking(void (C::*method)()) const { return IsInvokingKey(MethodKey(method)); }
  void CancelInvoke();  // every delayed call of this behaviour

  // Starts a routine at once; it runs until its first wait. It stops when the behaviour is destroyed or its
  // object deactivated, or by StopCoroutine.
  RoutineHandle StartCoroutine(Routine routine);
  void StopCoroutine(RoutineHandle handle);
  void StopAllCoroutines();

  bool HasStarted() const { return started_; }

 private:
  friend class Engine;
  template <class M>
  static std::string MethodKey(M method) {
    std::string key(sizeof(M), '\0');
    std::memcpy(key.data(), &method, sizeof(M));
    return key;
  }
  void InvokeCallable(std::string key, std::function<void(Behaviour&)> call, float seconds);
  void CancelInvokeKey(const std::string& key);
  bool IsInvokingKey(const std::string& key) const;

  bool enabled_ = true;
  bool started_ = false;
};

}  // namespace wc
