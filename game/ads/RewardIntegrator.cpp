#include "game/ads/RewardIntegrator.h"

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "game/ads/InterfaceAdapter.h"
#include "game/foundation/SingletonBehaviour.h"

namespace wc {

void RewardIntegrator::Awake() {
  if (!ClaimSingleton(Singleton, *this)) return;
  DontDestroyOnLoad(gameObject());
}

void RewardIntegrator::Start() {
  if (Singleton.Get() != this) return;
  IAdManager* manager = InterfaceAdapter::Singleton ? InterfaceAdapter::Singleton->AdManager() : nullptr;
  if (!manager) {
    Log::Error("RewardIntegrator: no ad manager is reachable through InterfaceAdapter; rewards will not be heard");
    return;
  }
  Ref<RewardIntegrator> self(this);
  _rewardListener = manager->AddOnRewardedAdReceivedRewardEventListener(
      [self](const AdValue&, const AdValue&) {
        if (RewardIntegrator* r = self.Get()) r->_received = true;
      },
      0);
}

void RewardIntegrator::OnDestroy() { _rewardListener.Unsubscribe(); }

void RewardIntegrator::ShowReward(AdAction onReceivedReward) {
  if (!onReceivedReward) {
    Log::Error("RewardIntegrator: ShowReward was called without the action that grants the reward");
    return;
  }
  if (_subscriber) StopCoroutine(_subscriber);
  _subscriber = {};
  _subscriber = StartCoroutine(_DoOnReceiveReward(std::move(onReceivedReward)));
}

Routine RewardIntegrator::_DoOnReceiveReward(AdAction onReceivedReward) {
  _received = false;
  IAdManager* manager = InterfaceAdapter::Singleton ? InterfaceAdapter::Singleton->AdManager() : nullptr;
  if (!manager) {
    Log::Error("RewardIntegrator: no ad manager is reachable through InterfaceAdapter");
    co_return;
  }
  manager->ShowReward(onReceivedReward, onReceivedReward, 0);
  while (!_received) co_await NextFrame{};
  onReceivedReward();
}

}  // namespace wc
