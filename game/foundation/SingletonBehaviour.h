#pragma once
// The two ways behaviours find each other.
//
// SingletonBehaviour<T>: long-lived services. The first T to wake registers itself in the running context;
// Instance() reads that registration. A later copy removes its whole scene object when it wakes, naming the
// first. A registration of a destroyed object reads empty (Ref<T>), and the next T to wake registers.
//
// A static `Singleton` field (ClaimSingleton): per-scene managers. The first to wake registers; later copies
// remove their scene object silently.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace wc {

// The registered instance of one SingletonBehaviour type, an entry of the context the game runs in.
template <class T>
struct SingletonRegistration {
  using CreatedOnFirstUse = void;
  Ref<T> instance;
};

template <class T>
class SingletonBehaviour : public Behaviour {
 public:
  static T* Instance() {
    T* live = Registered().Get();
    if (!live) Log::Warning(TypeNameOf<T>() + "is nothing");
    return live;
  }

  // Subclasses wake in AwakeSingleton(), which a duplicate never reaches.
  void Awake() final {
    Ref<T>& registered = Registered();
    T& self = static_cast<T&>(*this);
    if (registered.IsEmpty()) registered = Ref<T>(self);
    if (T* first = registered.Get(); first != &self) {
      const std::string other = first->gameObject().name;
      Destroy(gameObject());
      Log::Info(TypeNameOf<T>() + " のコンポーネントは既に別のゲームオブジェクト（" + other +
                "）にアタッチされているため、破棄しました。");
      return;
    }
    if (!gameObject().IsMarkedForDestroy()) AwakeSingleton();
  }

 protected:
  virtual void AwakeSingleton() {}

 private:
  static Ref<T>& Registered() { return Context::Current().Get<SingletonRegistration<T>>().instance; }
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
