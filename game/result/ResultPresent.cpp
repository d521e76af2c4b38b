/*
 * Runs the offer as a small state machine: Start moves None to Waiting, ShowPresent to Offered,
 * and a payment to Paid, with Watching in between while a video plays. Every click handler checks
 * the state first, so repeated or late clicks change nothing. Both ways of opening go through
 * PayPresent, and ShowPaid runs only after it returned true, so the screen never announces coins
 * that were not stored. The level is fixed in Start and stays the same when the cleared-level
 * counter advances later.
 */
#include "game/result/ResultPresent.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/tween/Moves.h"
#include "engine/tween/Tween.h"
#include "game/ads/InterfaceAdapter.h"
#include "game/ads/RewardIntegrator.h"
#include "game/flow/TotalCoinObserver.h"
#include "game/foundation/PersistedValues.h"

namespace wc {
namespace {

// A missing adapter or manager counts as not ready, which merely hides the double button.
bool RewardedVideoReady() {
  InterfaceAdapter* adapter = InterfaceAdapter::Singleton.Get();
  IAdManager* manager = adapter ? adapter->AdManager() : nullptr;
  return manager && manager->HasRewared(0) && manager->IsRewardedAdReady(0);
}

// The middle of a UI element on an overlay canvas, in screen pixels.
Vector2 ScreenMiddle(ui::RectTransform& rect) {
  rect.LayoutChain();
  Vector3 corners[4];
  rect.GetWorldCorners(corners);
  // Corners 0 and 2 lie diagonally opposite, so their average is the centre: (100, 200) and (300,
  // 400) give (200, 300).
  const Vector3 middle = (corners[0] + corners[2]) * 0.5f;
  return {middle.x, middle.y};
}

}  // namespace

void ResultPresent::Fields(FieldTable<ResultPresent>& t) {
  t.Field("_presentProgress", &ResultPresent::_presentProgress);
  t.Field("_panel", &ResultPresent::_panel);
  t.Field("_gift", &ResultPresent::_gift);
  t.Field("_openButton", &ResultPresent::_openButton);
  t.Field("_doubleButton", &ResultPresent::_doubleButton);
  t.Field("_lid", &ResultPresent::_lid);
  t.Field("_amount", &ResultPresent::_amount);
  t.Field("_coinAnimator", &ResultPresent::_coinAnimator);
  t.Field("PresentCoin", &ResultPresent::PresentCoin);
  t.Field("_showOffset", &ResultPresent::_showOffset);
  t.Field("_hideOffset", &ResultPresent::_hideOffset);
  t.Field("_panelScale", &ResultPresent::_panelScale);
}

void ResultPresent::Start() {
  if (GameObject* panel = _panel.Get()) panel->SetActive(false);
  PresentProgress* bar = _presentProgress.Get();
  if (!bar) {
    Log::Error("ResultPresent on '" + gameObject().name + "' has no PresentProgress; no present is offered");
    return;
  }
  // The counter has not advanced yet: the level just played is the one after the cleared ones.
  _level = ClearedLevel::Value() + 1;
  // Leaving here keeps the state at None, which turns all click handlers into no-ops for this
  // scene.
  if (!bar->IsPresentPhase(_level)) return;
  // This happens when the game stopped after the payment but before the level was counted: with 4
  // levels cleared the level is 5 again, and a stored 5 means no second offer.
  if (PresentPaidLevel::Value() == _level) {
    Log::Info("ResultPresent: the present of level " + std::to_string(_level) + " was paid already");
    return;
  }
  _state = State::Waiting;
  Invoke(&ResultPresent::ShowPresent, _showOffset);
}

void ResultPresent::ShowPresent() {
  // Both the timer and an early press of the next button can lead here; whichever comes second
  // finds the state changed and returns.
  if (_state != State::Waiting) return;
  _state = State::Offered;
  if (GameObject* panel = _panel.Get()) {
    panel->SetActive(true);
    // The pop-up starts at 60% of the final size, so a panel scale of 0.8 grows from 0.48 to 0.8.
    panel->transform().SetLocalScale(Vector3{0.6f * _panelScale, 0.6f * _panelScale, 1});
    tween::DOScale(panel->transform(), Vector3{_panelScale, _panelScale, 1}, 0.3f).SetEase(tween::Ease::OutBack);
  } else {
    Log::Error("ResultPresent on '" + gameObject().name + "' has no panel to offer the present on");
  }
  // After the panel is up, so the bar's parts have woken and play their states.
  if (PresentProgress* bar = _presentProgress.Get()) bar->SetCurrentPhaseFromLevelBefore(_level);
  if (ui::Text* amount = _amount.Get()) amount->gameObject().SetActive(false);
  SetButtonsActive(true, RewardedVideoReady());
  Log::Info("ResultPresent: the present of level " + std::to_string(_level) + " is offered");
}

void ResultPresent::SetButtonsActive(bool open, bool doubled) {
  if (ui::Button* b = _openButton.Get()) {
    b->gameObject().SetActive(open);
    // Alone, the open button takes the middle of the place the two buttons share.
    auto* rect = b->gameObject().GetComponent<ui::RectTransform>();
    ui::Button* d = _doubleButton.Get();
    auto* doubleRect = d ? d->gameObject().GetComponent<ui::RectTransform>() : nullptr;
    if (rect && doubleRect) {
      // The original place is remembered once, because the button itself is moved below. With the
      // buttons at x -100 and 100 the shared place is 0; averaging from the moved position on a
      // second call would give 50.
      if (!_openPlace) _openPlace = rect->anchoredPosition();
      const Vector2 shared = (*_openPlace + doubleRect->anchoredPosition()) * 0.5f;
      rect->SetAnchoredPosition(doubled ? *_openPlace : shared);
    }
  }
  if (ui::Button* b = _doubleButton.Get()) b->gameObject().SetActive(doubled);
  if (ui::Button* b = _gift.Get()) b->SetInteractable(open);
}

void ResultPresent::OpenPresent() {
  if (_state != State::Offered) return;
  // When nothing was paid the state stays Offered, so the gift can be tapped again.
  if (!PayPresent(_level, PresentCoin)) return;
  ShowPaid(PresentCoin);
}

void ResultPresent::WatchForDouble() {
  if (_state != State::Offered) return;
  RewardIntegrator* rewards = RewardIntegrator::Singleton.Get();
  if (!rewards) {
    Log::Error("ResultPresent: no RewardIntegrator in the run; the present opens without the double");
    OpenPresent();
    return;
  }
  // The state changes before the request, because the reward callback may run at once and sets
  // Paid; set afterwards, Watching would overwrite it.
  _state = State::Watching;
  SetButtonsActive(false, false);
  Ref<ResultPresent> self(this);
  // Level and coins are copied so that the reward callback can pay without reading this object; a
  // PresentCoin of 100 pays 200 here.
  const int level = _level;
  const int coins = PresentCoin * 2;
  // The payment does not need this scene: a reward reported late still pays into the balance on screen.
  rewards->ShowReward(
      [self, level, coins] {
        if (!PayPresent(level, coins)) return;
        if (ResultPresent* present = self.Get()) present->ShowPaid(coins);
      },
      [self] {
        ResultPresent* present = self.Get();
        // A close reported after the payment finds Paid and must not reopen the offer.
        if (!present || present->_state != State::Watching) return;
        Log::Info("ResultPresent: the video closed without a reward; the present is offered again");
        present->_state = State::Offered;
        // Readiness is asked again, as another video may not be available after this one.
        present->SetButtonsActive(true, RewardedVideoReady());
      });
}

void ResultPresent::OpenIfOffered() {
  // A press before the show delay has run out still finds the state Waiting, so the offer is shown
  // first to make it payable. While a video is being watched, neither call acts and the reward
  // callback does the paying.
  if (_state == State::Waiting) ShowPresent();
  OpenPresent();
}

// Static, and it looks the balance up at the time of the call, so a reward arriving after a scene
// change reaches the balance that exists then.
bool ResultPresent::PayPresent(int level, int coins) {
  TotalCoinObserver* balance = TotalCoinObserver::Singleton.Get();
  if (!balance) {
    Log::Error("ResultPresent: no TotalCoinObserver in this scene; the present stays unpaid");
    return false;
  }
  if (PresentPaidLevel::Value() == level) return false;
  try {
    // The balance, the present total and the paid mark belong to one batch. For level 5 and 200
    // coins both sums rise by 200 and the mark becomes 5; stored separately, a stop in between
    // could leave coins without the mark and pay them again.
    prefs::PrefsBatch payment(prefs::PlayerPrefs::Store());
    balance->Add(coins);
    Log::Info("ResultPresent: the present of level " + std::to_string(level) + " pays " + std::to_string(coins) +
              " coins");
    PresentCoinTotal::SetValue(PresentCoinTotal::Value() + coins);
    PresentPaidLevel::SetValue(level);
    payment.Commit();
  } catch (const prefs::PrefsError& e) {
    // Still owed and still offered: the next tap tries again, and the next button leads on meanwhile.
    Log::Error("ResultPresent: the present of level " + std::to_string(level) +
               " could not be saved and stays unpaid: " + e.what());
    return false;
  }
  return true;
}

void ResultPresent::ShowPaid(int coins) {
  _state = State::Paid;
  SetButtonsActive(false, false);
  if (PresentProgress* bar = _presentProgress.Get()) bar->SetCurrentPhaseComplete();
  if (ui::Text* amount = _amount.Get()) {
    amount->SetText("+" + std::to_string(coins));
    amount->gameObject().SetActive(true);
    amount->transform().SetLocalScale(Vector3{0.4f, 0.4f, 1});
    tween::DOScale(amount->transform(), Vector3{1, 1, 1}, 0.35f).SetEase(tween::Ease::OutBack);
  }
  if (ui::RectTransform* lid = _lid.Get()) {
    // The target is relative to the lid's current position, so each call would lift it another
    // 150; the Paid state keeps it to one lift per offer.
    tween::DOAnchorPosY(*lid, lid->anchoredPosition().y + 150, 0.3f).SetEase(tween::Ease::OutQuad);
  }
  if (CoinAnimator* animator = _coinAnimator.Get()) {
    ui::Button* gift = _gift.Get();
    auto* rect = gift ? gift->gameObject().GetComponent<ui::RectTransform>() : nullptr;
    if (rect) animator->PlayAnimationFromScreen(ScreenMiddle(*rect));
  }
  Invoke(&ResultPresent::HidePanel, _hideOffset);
}

void ResultPresent::HidePanel() {
  if (GameObject* panel = _panel.Get()) {
    // The panel is switched off only when the shrinking ends, as doing so at once would hide the
    // animation. The callback holds a Ref because the scene may be gone by then.
    tween::DOScale(panel->transform(), Vector3{0.01f, 0.01f, 1}, 0.25f)
        .SetEase(tween::Ease::InQuad)
        .OnComplete([p = Ref<GameObject>(*panel)] {
          if (GameObject* o = p.Get()) o->SetActive(false);
        });
  }
}

}  // namespace wc
