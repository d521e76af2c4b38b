#include "game/settings/CoinRewardManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "game/flow/TotalCoinObserver.h"
#include "game/foundation/PersistedValues.h"

namespace wc {

void CoinRewardManager::Start() {
  UrlLink* link = _settingsPanel ? _settingsPanel->InstagramLink() : nullptr;
  if (!link) {
    Log::Error("CoinRewardManager on \"" + gameObject().name + "\" has no settings panel with an Instagram link");
    return;
  }
  _settingsPanel->SetInstagramRewardActive(!InstagramFollowButtonTapped::Value());
  Ref<CoinRewardManager> self(this);
  link->OnClickLink += [self] {
    if (self) self->OnInstagramLinkTapped();
  };
}

void CoinRewardManager::OnInstagramLinkTapped() {
  if (_settingsPanel) _settingsPanel->SetInstagramRewardActive(false);
  bool paid = false;
  try {
    // The reward and its mark are stored together, so a crash between them neither loses it nor pays it twice.
    prefs::PrefsBatch rewardAndMark(prefs::PlayerPrefs::Store());
    if (!InstagramFollowButtonTapped::Value()) {
      TotalCoinObserver* coins = TotalCoinObserver::Singleton.Get();
      if (!coins) {
        // Marking the reward as paid here would lose it for good: leave it owed for a scene that holds a balance.
        Log::Error("CoinRewardManager: no TotalCoinObserver in this scene, the follow reward stays unpaid");
        return;
      }
      coins->Add(INSTA_RWD);
      paid = true;
    }
    InstagramFollowButtonTapped::SetValue(true);
    rewardAndMark.Commit();
  } catch (const prefs::PrefsError& e) {
    // Still owed: the reward shows again, and the next tap tries once more.
    Log::Error(std::string("CoinRewardManager: the follow reward could not be saved and stays unpaid: ") + e.what());
    if (TotalCoinObserver* coins = TotalCoinObserver::Singleton.Get()) coins->Reload();
    if (_settingsPanel) _settingsPanel->SetInstagramRewardActive(!InstagramFollowButtonTapped::Value());
    return;
  }
  if (paid) Log::Info("CoinRewardManager: follow reward of " + std::to_string(INSTA_RWD) + " coins paid");
}

}  // namespace wc
