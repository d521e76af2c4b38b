#pragma once
// The single access point through which every scene reaches the ad manager:
// InterfaceAdapter::Singleton->AdManager(). The first adapter met in a run registers and survives scene
// loads; copies in later scenes remove their scene object when they wake.
#include "engine/core/Behaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/scene_io/FieldTable.h"
#include "game/ads/IAdManager.h"

namespace wc {

class InterfaceAdapter : public Behaviour {
 public:
  static inline Ref<InterfaceAdapter> Singleton;

  static void Fields(FieldTable<InterfaceAdapter>& t) { t.Field("_adManager", &InterfaceAdapter::_adManager); }

  void Awake() override;
  void Start() override;

  // The IAdManager on the scene object of `_adManager`; null when that object carries none.
  IAdManager* AdManager();

  // Any component of the scene object that carries the ad manager.
  Ref<Component> _adManager;

 private:
  Ref<IAdManager> _iAM;
};

}  // namespace wc
