#pragma once
// Picks the arm controller and its tutorial from the remote flag IsB, once per load of the game scene:
// false keeps A, true keeps B; the other pair is deactivated.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/scene_io/FieldTable.h"

namespace wc {

class PlayerController;
class TutorialManager;

class UserControlABTesting : public Behaviour {
 public:
  static void Fields(FieldTable<UserControlABTesting>& t);


  void Start() override;
  // Applies a choice; Start passes the remote flag (its default when the store is missing).
  void Apply(bool isB);

  Ref<PlayerController> ControllerA;
  Ref<PlayerController> ControllerB;
  Ref<TutorialManager> TutorialA;
  Ref<TutorialManager> TutorialB;
};

}  // namespace wc
