#include "game/gameplay/UserControlABTesting.h"

#include "engine/core/GameObject.h"
#include "game/gameplay/PlayerController.h"
#include "game/gameplay/TutorialManager.h"
#include "game/services/RemoteConfigDataStore.h"

namespace wc {

void UserControlABTesting::Fields(FieldTable<UserControlABTesting>& t) {
    t.Field("ControllerA", &UserControlABTesting::ControllerA);
    t.Field("ControllerB", &UserControlABTesting::ControllerB);
    t.Field("TutorialA", &UserControlABTesting::TutorialA);
    t.Field("TutorialB", &UserControlABTesting::TutorialB);
  }
namespace {

template <class T>
void SetObjectActive(const Ref<T>& ref, bool active) {
  if (T* c = ref.Get()) c->gameObject().SetActive(active);
}

}  // namespace

void UserControlABTesting::Start() {
  RemoteConfigDataStore* store = RemoteConfigDataStore::Instance();
  Apply(store ? store->IsB.Value.Get() : false);
}

void UserControlABTesting::Apply(bool isB) {
  SetObjectActive(ControllerA, !isB);
  SetObjectActive(ControllerB, isB);
  SetObjectActive(TutorialA, !isB);
  SetObjectActive(TutorialB, isB);
}

}  // namespace wc
