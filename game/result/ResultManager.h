#pragma once
// The result scene's manager: shows the next button after a delay and, on its first press, finishes the
// level (level counter +1, the level-end event, 100 coins, the transition) and lets the interstitial pacing
// decide whether an ad comes before the title scene.
//
// The interstitial-closed listener it registers belongs to this scene: it is withdrawn when the scene ends,
// and it checks that its manager is still alive, so an earlier result scene's listener never counts a close.
// An interstitial that fails to display after this scene asked for it leads on to the title scene, as a
// missing ad does, so the level loop never stalls.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/scene_io/FieldTable.h"
#include "engine/ui/Button.h"
#include "game/ads/AdValue.h"

namespace wc {

class ResultManager : public Behaviour {
 public:
  static constexpr int COIN_PER_LEVEL = 100;
  static constexpr float NEXT_SCENE_DELAY = 0.5f;
  static constexpr const char* NEXT_SCENE = "TitleScene";

  static void Fields(FieldTable<ResultManager>& t) {
    t.Field("_nextBtn", &ResultManager::_nextBtn);
    t.Field("_nextShowOffset", &ResultManager::_nextShowOffset);
  }

  void Start() override;
  void OnDestroy() override;

  void ShowNextBtn();
  // The next button's click handler; only its first press in a scene acts.
  void GoNextLevel();
  void ShowInterstitialIfNeed();
  void GoNextScene_();
  void GoNextScene();

  // The interstitial-closed bookkeeping: count, post, restart the cool-down, title scene at once.
  void OnInterstitialClosed();

  bool isWaitingForInterstitial() const { return _waitingForInterstitial; }
  // The next button (shown after `_nextShowOffset` seconds) and whether its first press has been taken;
  // read by the bot and tests that play the scene through its button.
  ui::Button* NextButton() const { return _nextBtn.Get(); }
  float nextShowOffset() const { return _nextShowOffset; }
  bool HasPressedNext() const { return isAlreadyClickedNextBtn; }

 private:
  Ref<ui::Button> _nextBtn;
  float _nextShowOffset = 0;
  bool isAlreadyClickedNextBtn = false;
  void OnInterstitialFailedToDisplay();

  bool _waitingForInterstitial = false;
  AdSubscription _closedListener;
  AdSubscription _failedToDisplayListener;
};

}  // namespace wc
