/*
 * Waits for the outcome of a rewarded video and turns it into a callback. Start hooks the events
 * of slot 0, whose handlers only set _received and _closed; the coroutine begun by ShowReward
 * clears both flags, shows the video and then polls them once a frame. The flags are shared, so
 * only one request may wait at a time.
 */
#include "game/ads/RewardIntegrator.h"

#include <memory>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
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
  _listeners.push_back(manager->AddOnRewardedAdReceivedRewardEventListener(
      [self](const AdValue&, const AdValue&) {
        if (RewardIntegrator* r = self.Get()) r->_received = true;
      },
      0));
  // A failed display ends the wait exactly as a close does, so both events share this handler.
  auto closed = [self](const AdValue&, const AdValue&) {
    if (RewardIntegrator* r = self.Get()) r->_closed = true;
  };
  _listeners.push_back(manager->AddOnRewardedAdDismissedEventListener(closed, 0));
  _listeners.push_back(manager->AddOnRewardedAdFailedToDisplayEventListener(closed, 0));
}

void RewardIntegrator::OnDestroy() {
  for (AdSubscription& s : _listeners) s.Unsubscribe();
  _listeners.clear();
}

void RewardIntegrator::ShowReward(AdAction onReceivedReward) { ShowReward(std::move(onReceivedReward), {}); }

void RewardIntegrator::ShowReward(AdAction onReceivedReward, AdAction onNoReward) {
  if (!onReceivedReward) {
    Log::Error("RewardIntegrator: ShowReward was called without the action that grants the reward");
    return;
  }
  // The older request is stopped first; otherwise both coroutines would read the same flags and
  // one video could pay twice.
  if (_subscriber) StopCoroutine(_subscriber);
  _subscriber = {};
  _subscriber = StartCoroutine(DoOnReceiveReward_(std::move(onReceivedReward), std::move(onNoReward)));
}

Routine RewardIntegrator::DoOnReceiveReward_(AdAction onReceivedReward, AdAction onNoReward) {
  // Cleared before the show, so a flag left by an earlier video cannot settle this request.
  _received = false;
  _closed = false;
  IAdManager* manager = InterfaceAdapter::Singleton ? InterfaceAdapter::Singleton->AdManager() : nullptr;
  if (!manager) {
    Log::Error("RewardIntegrator: no ad manager is reachable through InterfaceAdapter");
    if (onNoReward) onNoReward();
    co_return;
  }
  // The no-video fallback pays inside ShowReward; the earned reward pays below. One of them, once.
  auto paid = std::make_shared<bool>(false);
  AdAction payOnce = [paid, onReceivedReward] {
    // The flag is set before the action runs, so even a nested call cannot pay again.
    if (!std::exchange(*paid, true)) onReceivedReward();
  };
  manager->ShowReward(payOnce, payOnce, 0);
  if (*paid) co_return;
  while (!_received && !_closed) co_await NextFrame{};
  if (!_received) {
    // A video closed at time 10 without a reward is watched until time 11; a reward in between
    // still pays.
    const float deadline = Time::time() + LATE_REWARD_SECONDS;
    while (!_received && Time::time() < deadline) co_await NextFrame{};
  }
  if (_received) {
    payOnce();
  } else if (onNoReward) {
    onNoReward();
  }
}

}  // namespace wc
