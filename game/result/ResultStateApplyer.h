#pragma once
// Stages the customer's reaction to the stored result: the level's customer at the counter, a copy of the
// fish set holding the level's fish (shown only on success) in the customer's hands, and the success effect
// on success.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/scene_io/FieldTable.h"
#include "engine/scene_io/TemplateRef.h"
#include "game/flow/SceneObjectPoly.h"

namespace wc {

class ResultStateApplyer : public Behaviour {
 public:
  static void Fields(FieldTable<ResultStateApplyer>& t) {
    t.Field("_customerPoly", &ResultStateApplyer::_customerPoly);
    t.Field("_fishPolyPref", &ResultStateApplyer::_fishPolyPref);
    t.Field("_successEff", &ResultStateApplyer::_successEff);
  }

  void Start() override;

  // The fish set made from the template, for tests and the bot.
  GameObject* fishSet() const { return _fishSet.Get(); }

  Ref<SceneObjectPoly> _customerPoly;
  TemplateRef _fishPolyPref;
  Ref<ParticleSystem> _successEff;

 private:
  Ref<GameObject> _fishSet;
};

}  // namespace wc
