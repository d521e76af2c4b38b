#include "game/result/ResultManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/prefs/PrefsStore.h"
#include "game/ads/InterfaceAdapter.h"
#include "game/ads/InterstitialTimer.h"
#include "game/flow/SceneTransition.h"
#include "game/flow/TotalCoinObserver.h"
#include "game/foundation/PersistedValues.h"
#include "game/services/FirebaseEventSender.h"
#include "game/services/RemoteConfigDataStore.h"

namespace wc {
namespace {

IAdManager* AdManager() {
  InterfaceAdapter* adapter = InterfaceAdapter::Singleton.Get();
  return adapter ? adapter->AdManager() : nullptr;
}

}  // namespace

void ResultManager::Start() {
  Invoke(&ResultManager::ShowNextBtn, _nextShowOffset);
  IAdManager* manager = AdManager();
  if (!manager) {
    Log::Error("ResultManager: no ad manager is reachable through InterfaceAdapter; no interstitial will be shown");
    return;
  }
  Ref<ResultManager> self(this);
  _closedListener = manager->AddOnInterstitialDismissedEventListener([self](const AdValue&, const AdValue&) {
    if (ResultManager* m = self.Get(); m && !m->IsMarkedForDestroy()) m->OnInterstitialClosed();
  });
  _failedToDisplayListener =
      manager->AddOnInterstitialFailedToDisplayEventListener([self](const AdValue&, const AdValue&) {
        if (ResultManager* m = self.Get(); m && !m->IsMarkedForDestroy()) m->OnInterstitialFailedToDisplay();
      });
}

void ResultManager::OnDestroy() {
  _closedListener.Unsubscribe();
  _failedToDisplayListener.Unsubscribe();
}

void ResultManager::ShowNextBtn() {
  if (ui::Button* button = _nextBtn.Get()) {
    button->gameObject().SetActive(true);
  } else {
    Log::Error("ResultManager: the next button is not set");
  }
}

void ResultManager::GoNextLevel() {
  if (isAlreadyClickedNextBtn) return;
  isAlreadyClickedNextBtn = true;

  try {
    // The level and its coins are stored together: a crash between the two writes must not leave a cleared
    // level unpaid (or paid twice once it is played again).
    prefs::PrefsBatch levelAndCoins(prefs::PlayerPrefs::Store());
    ClearedLevel::SetValue(ClearedLevel::Value() + 1);
    if (FirebaseEventSender* sender = FirebaseEventSender::Instance()) sender->PostLevelEnd(ClearedLevel::Value());
    if (TotalCoinObserver* coins = TotalCoinObserver::Singleton.Get()) {
      coins->Add(COIN_PER_LEVEL);
    } else {
      Log::Error("ResultManager: no TotalCoinObserver in the scene; the level's coins were not paid");
    }
    levelAndCoins.Commit();
  } catch (const prefs::PrefsError& e) {
    // Neither is stored: the player goes on and meets this customer again, rather than stay on this screen.
    Log::Error(std::string("ResultManager: the cleared level and its coins could not be saved, so the level "
                           "will be played again: ") + e.what());
    if (TotalCoinObserver* coins = TotalCoinObserver::Singleton.Get()) coins->Reload();
  }
  if (SceneTransition* transition = SceneTransition::Singleton.Get()) transition->Play();
  ShowInterstitialIfNeed();
}

void ResultManager::ShowInterstitialIfNeed() {
  RemoteConfigDataStore* store = RemoteConfigDataStore::Instance();
  int firstShow = store ? store->InterstitialFirstShow.Value.Get() : 3;
  if (ClearedLevel::Value() < firstShow) {
    GoNextScene_();
    return;
  }
  InterstitialTimer* timer = InterstitialTimer::Instance();
  if (!timer || !timer->CanShow()) {
    GoNextScene_();
    return;
  }
  IAdManager* manager = AdManager();
  if (!manager) {
    GoNextScene_();
    return;
  }
  Ref<ResultManager> self(this);
  auto goNext = [self] {
    if (ResultManager* m = self.Get()) m->GoNextScene_();
  };
  _waitingForInterstitial = true;
  manager->ShowInterstitial(
      [self, goNext] {
        if (ResultManager* m = self.Get()) m->_waitingForInterstitial = false;
        goNext();
      },
      goNext);
}

void ResultManager::GoNextScene_() { Invoke(&ResultManager::GoNextScene, NEXT_SCENE_DELAY); }

void ResultManager::GoNextScene() { SceneManager::LoadScene(NEXT_SCENE); }

void ResultManager::OnInterstitialClosed() {
  _waitingForInterstitial = false;
  // The event goes first and the count after it: stopped in between, the count has not moved, and the next
  // close posts the same count again, which the analytics outbox (keyed by count) records only once.
  // The count is read and written in one transaction, so no other writer's count is overwritten.
  try {
    prefs::PrefsBatch count(prefs::PlayerPrefs::Store());
    const int shown = InterstitialShowTimes::Value();
    // At its largest value the count stays there, and its event is that count again.
    const int times = std::min(shown + 1, InterstitialShowTimes::MAX_VALUE);
    if (times == shown) Log::Warning("ResultManager: InterstitialShowTimes is at its largest value and stays there");
    if (FirebaseEventSender* sender = FirebaseEventSender::Instance()) sender->PostEventOnINSTShownIfNeed(times);
    InterstitialShowTimes::SetValue(times);
    count.Commit();
  } catch (const prefs::PrefsError& e) {
    Log::Error(std::string("ResultManager: the count of interstitials shown could not be saved: ") + e.what());
  }
  if (InterstitialTimer* timer = InterstitialTimer::Instance()) timer->StartTimer();
  GoNextScene();
}

void ResultManager::OnInterstitialFailedToDisplay() {
  if (!_waitingForInterstitial) return;
  _waitingForInterstitial = false;
  Log::Warning("ResultManager: the interstitial failed to display; going on to the title scene");
  GoNextScene_();
}

}  // namespace wc
