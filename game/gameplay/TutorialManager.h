#pragma once
// The tutorial panel of the first levels (ClearedLevel 0 to 3): shown half a second after start, hidden by
// every touch after that. It shows before play or not at all: a player who touched the play area in that
// half second is already playing, and a panel appearing over the drag would stay until the next touch.
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/rx/Subscription.h"
#include "engine/scene_io/FieldTable.h"

namespace wc {

class DragHandler;

class TutorialManager : public Behaviour {
 public:
  static constexpr int LAST_TUTORIAL_LEVEL = 3;
  static constexpr float SHOW_DELAY = 0.5f;

  static void Fields(FieldTable<TutorialManager>& t);


  void Start() override;
  void OnDestroy() override;
  void ShowTutorial();

  Ref<GameObject> _tutorialPanel;
  Ref<DragHandler> _dragHandler;

 private:
  rx::CompositeSubscription _subscriptions;
  bool _playStarted = false;
};

}  // namespace wc
