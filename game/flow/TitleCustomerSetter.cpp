#include "game/flow/TitleCustomerSetter.h"

#include "engine/core/Log.h"
#include "game/foundation/PersistedValues.h"

namespace wc {

void TitleCustomerSetter::Start() {
  // The level about to be played; the count reads in range, so one more still fits.
  Init(ClearedLevel::Value() + 1);
}

void TitleCustomerSetter::Init(int level) {
  // The same index the game's target and the result's customer take for this level.
  const int index = ClearedLevel::BeforeLevel(level);
  if (SceneObjectPoly* customers = _customerPoly.Get()) {
    customers->ActivateByIndex(index);
  } else {
    Log::Error("TitleCustomerSetter on '" + gameObject().name + "' has no customer set");
  }
  if (SceneObjectPoly* fishes = _fishPoly.Get()) {
    fishes->ActivateByIndex(index);
  } else {
    Log::Error("TitleCustomerSetter on '" + gameObject().name + "' has no fish set");
  }
}

}  // namespace wc
