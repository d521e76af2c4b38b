/*
 * Turns the stored level and result into the scene's staging, once at start. The same level index
 * selects the customer and the fish, so the two match. Missing pieces are logged and the rest is
 * still staged.
 */
#include "game/result/ResultStateApplyer.h"

#include "engine/core/Log.h"
#include "engine/scene_io/SceneFiles.h"
#include "game/foundation/PersistedValues.h"
#include "game/result/CustomerResult.h"

namespace wc {

void ResultStateApplyer::Start() {
  // The counter has not advanced yet, so it serves as the zero-based index of the level just
  // played: 4 cleared levels select index 4, the fifth level.
  const int level = ClearedLevel::Value();
  const bool success = ResultState::Value();

  SceneObjectPoly* customers = _customerPoly.Get();
  GameObject* customerObject = customers ? customers->ActivateByIndex(level) : nullptr;
  CustomerResult* customer = customerObject ? customerObject->GetComponent<CustomerResult>() : nullptr;
  if (!customer) Log::Error("ResultStateApplyer: the level's customer has no CustomerResult");

  GameObject* set = _fishPolyPref ? Instantiate(_fishPolyPref, nullptr) : nullptr;
  if (set) {
    _fishSet = Ref<GameObject>(set);
    if (auto* fishes = set->GetComponent<SceneObjectPoly>()) {
      fishes->ActivateByIndex(level);
    } else {
      Log::Error("ResultStateApplyer: the fish template " + _fishPolyPref.name + " has no SceneObjectPoly");
    }
    set->SetActive(success);
    // The set is handed over after a failure too; it is inactive then, so the hands look empty.
    if (customer) customer->PlayMotion(success, &set->transform());
  } else {
    Log::Error("ResultStateApplyer: the fish template could not be made");
    // Without a fish the customer still plays the reaction.
    if (customer) customer->PlayMotion(success, nullptr);
  }

  if (ParticleSystem* effect = _successEff.Get()) effect->gameObject().SetActive(success);
}

}  // namespace wc
