#pragma once
// The interstitial cool-down: an interstitial may be shown once more than the remote InterstitialInterval
// seconds have passed since the last one closed (or since the run started, at game time 0). It counts for
// the current run only and is restarted only by a closed interstitial.
#include "engine/scene_io/FieldTable.h"
#include "game/foundation/SingletonBehaviour.h"

namespace wc {

class InterstitialTimer : public SingletonBehaviour<InterstitialTimer> {
 public:
  static void Fields(FieldTable<InterstitialTimer>&) {}

  // Strictly more than the interval since startedTime; the interval is read now, never copied.
  bool CanShow() const;
  void StartTimer();

  float startedTime = 0;
};

}  // namespace wc
