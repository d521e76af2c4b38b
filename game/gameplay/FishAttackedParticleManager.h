#pragma once
// Blood and hit particles where a fish is struck. The copies remove themselves (their templates' stop action).
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/scene_io/FieldTable.h"
#include "engine/scene_io/TemplateRef.h"

namespace wc {

class FishAttackedParticleManager : public Behaviour {
 public:
  static inline Ref<FishAttackedParticleManager> Singleton;

  static void Fields(FieldTable<FishAttackedParticleManager>& t) {
    t.Field("_bloodEffPref", &FishAttackedParticleManager::_bloodEffPref);
    t.Field("_hitEffPref", &FishAttackedParticleManager::_hitEffPref);
  }

  void Awake() override;
  void PlayEffect(Vector3 pos);

  TemplateRef _bloodEffPref;
  TemplateRef _hitEffPref;
};

}  // namespace wc
