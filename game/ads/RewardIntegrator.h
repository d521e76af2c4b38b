#pragma once
// Turns a rewarded video into one call: ShowReward(action) runs `action` once the player has earned the
// reward, or at once when no video is available. Always rewarded slot 0. The first integrator met in a run
// registers and survives scene loads; later copies remove their scene object when they wake.
#include <functional>

#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"
#include "engine/scene_io/FieldTable.h"
#include "game/ads/AdValue.h"

namespace wc {

class RewardIntegrator : public Behaviour {
 public:
  static inline Ref<RewardIntegrator> Singleton;

  static void Fields(FieldTable<RewardIntegrator>&) {}

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Returns at once. The latest request is the only one that can still pay.
  void ShowReward(AdAction onReceivedReward);

 private:
  Routine _DoOnReceiveReward(AdAction onReceivedReward);

  bool _received = false;
  RoutineHandle _subscriber;
  AdSubscription _rewardListener;
};

}  // namespace wc
