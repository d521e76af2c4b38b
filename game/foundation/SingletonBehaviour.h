#pragma once
// The two ways behaviours find each other.
//
// SingletonBehaviour<T>: long-lived services. Instance() finds the first active T on demand; a second copy
// removes its whole scene object when it wakes. A registration of a destroyed object reads empty (Ref<T>).
//
// A static `Singleton` field (ClaimSingleton): per-scene managers. The first to wake registers; later copies
// remove their scene object silently.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace wc {

template <class T>
class SingletonBehaviour : public Behaviour {
 public:
  static T* Instance() {
    if (T* live = _instance.Get()) return live;
    _instance = Ref<T>(FindObjectOfType<T>());
    if (_instance.IsEmpty()) Log::Warning(TypeNameOf<T>() + "is nothing");
    return _instance.Get();
  }

  // Removes this behaviour's scene object unless it is the registered instance.
  void CheckInstance() {
    T* registered = Instance();
    if (static_cast<Behaviour*>(registered) == static_cast<Behaviour*>(this)) return;
    std::string other = registered ? registered->gameObject().name : std::string();
    Destroy(gameObject());
    Log::Info(TypeNameOf<T>() + " のコンポーネントは既に別のゲームオブジェクト（" + other +
              "）にアタッチされているため、破棄しました。");
  }

  // Subclasses wake in AwakeSingleton(), which a duplicate never reaches.
  void Awake() final {
    CheckInstance();
    if (!gameObject().IsMarkedForDestroy() && _instance.Get() == static_cast<T*>(this)) AwakeSingleton();
  }

 protected:
  virtual void AwakeSingleton() {}

 private:
  static inline Ref<T> _instance;
};

// Registers `self` in a class's static `Singleton` field when it is empty; otherwise destroys self's scene
// object. Returns whether self is now the registered one.
template <class T>
bool ClaimSingleton(Ref<T>& singleton, T& self) {
  if (singleton) {
    if (singleton.Get() != &self) {
      Destroy(self.gameObject());
      return false;
    }
    return true;
  }
  singleton = Ref<T>(self);
  return true;
}

}  // namespace wc
