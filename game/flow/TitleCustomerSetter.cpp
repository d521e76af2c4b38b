#include "game/flow/TitleCustomerSetter.h"

#include <limits>

#include "engine/core/Log.h"
#include "game/foundation/PersistedValues.h"

namespace wc {

void TitleCustomerSetter::Start() {
  const int cleared = ClearedLevel::Value();
  // The level after the last one is one more than the cleared count; a save at the int limit stays there.
  Init(cleared == std::numeric_limits<int>::max() ? cleared : cleared + 1);
}

void TitleCustomerSetter::Init(int level) {
  const int index = level > std::numeric_limits<int>::min() ? level - 1 : level;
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
