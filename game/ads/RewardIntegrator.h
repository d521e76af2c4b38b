#pragma once
// Turns a rewarded video into one call: ShowReward(action) runs `action` once the player has earned the
// reward, or at once when no video is available. Always rewarded slot 0. The first integrator met in a run
// registers and survives scene loads; later copies remove their scene object when they wake.
//
// A request pays at most once, whichever way it pays, and its wait ends with it: at the payment, or when
// its video closes (or cannot be shown) without a reward. The service may report the reward a moment after
// the close, so a closed video still pays a reward that arrives within LATE_REWARD_SECONDS.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"
#include "engine/scene_io/FieldTable.h"
#include "game/ads/AdValue.h"

namespace wc {

class RewardIntegrator : public Behaviour {
 public:
  static constexpr float LATE_REWARD_SECONDS = 1.0f;

  static inline Ref<RewardIntegrator> Singleton;

  static void Fields(FieldTable<RewardIntegrator>&) {}

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Returns at once. The latest request is the only one that can still pay.
  void ShowReward(AdAction onReceivedReward);
  // The same, and `onNoReward` runs once when this request's video closed (or could not be shown) and no
  // reward came within LATE_REWARD_SECONDS, so the caller can offer again. A request that a later one
  // replaces runs neither.
  void ShowReward(AdAction onReceivedReward, AdAction onNoReward);

 private:
  Routine DoOnReceiveReward_(AdAction onReceivedReward, AdAction onNoReward);

  bool _received = false;
  // The waiting request's video closed or failed to show.
  bool _closed = false;
  RoutineHandle _subscriber;
  std::vector<AdSubscription> _listeners;
};

}  // namespace wc
