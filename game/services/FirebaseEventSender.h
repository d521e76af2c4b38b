#pragma once
// Posts the game's analytics events: one per finished level, one per seen interstitial, and the conversion
// events at the level numbers and interstitial counts the remote configuration lists. Keeps no state of
// its own; callers pass the counts they persist, and post an event before they store its count: each event
// is keyed by its level or count, so posting it again after a stop between the two records nothing new.
// Main thread only.
#include "engine/scene_io/FieldTable.h"
#include "game/foundation/SingletonBehaviour.h"

namespace wc {

class FirebaseEventSender : public SingletonBehaviour<FirebaseEventSender> {
 public:
  void Start() override;

  void PostLevelEnd(int level);
  void PostConversionEventIfNeed(int level);
  void PostEventOnINSTShownIfNeed(int times);
  void PostEventOnINSTShown(int times);

  static void Fields(FieldTable<FirebaseEventSender>&) {}
};

}  // namespace wc
