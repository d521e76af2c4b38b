#pragma once
// The present of a present level (the level at which the present bar reaches its present), offered in the
// result scene: the player opens the gift for PresentCoin coins or, while a rewarded video is ready, watches
// one for twice as many. An offer still unopened when the next button is pressed is opened then, so a
// present is never lost; a video closed without a reward leaves the offer open.
//
// A payment raises the balance, adds to PresentCoinTotal and marks the level's present as paid in one
// commit of the save store, so a stop at any moment leaves TotalCoin = 100 x ClearedLevel (+ the follow
// reward) + PresentCoinTotal, and a level played again after such a stop does not pay its present twice.
#include <optional>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/scene_io/FieldTable.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/flow/CoinAnimator.h"
#include "game/flow/PresentProgress.h"

namespace wc {

class ResultPresent : public Behaviour {
 public:
  enum class State { None, Waiting, Offered, Watching, Paid };

  static void Fields(FieldTable<ResultPresent>& t);

  void Start() override;

  // Shows the offer; the double only while a rewarded video is ready.
  void ShowPresent();
  // The gift's and the open button's click handler.
  void OpenPresent();
  // The double button's click handler: a rewarded video, paid through RewardIntegrator (which pays at once
  // when no video can be shown).
  void WatchForDouble();
  // The next button's first click handler: an offer not yet taken is opened.
  void OpenIfOffered();

  // One payment of `coins` for the present of 1-based `level`, in the scene's balance; false (and nothing
  // stored) when the scene holds no balance or the level's present was paid already.
  static bool PayPresent(int level, int coins);

  State state() const { return _state; }
  float showOffset() const { return _showOffset; }
  int level() const { return _level; }
  // The offer's buttons, for the bot and tests that play through them.
  ui::Button* GiftButton() const { return _gift.Get(); }
  ui::Button* DoubleButton() const { return _doubleButton.Get(); }

  Ref<PresentProgress> _presentProgress;
  Ref<GameObject> _panel;
  Ref<ui::Button> _gift;
  Ref<ui::Button> _openButton;
  Ref<ui::Button> _doubleButton;
  Ref<ui::RectTransform> _lid;
  Ref<ui::Text> _amount;
  Ref<CoinAnimator> _coinAnimator;
  int PresentCoin = 100;
  // Seconds after the scene starts before the offer shows, and after a payment before it goes.
  float _showOffset = 0.6f;
  float _hideOffset = 1.4f;
  // The offer's size once it has popped up: below 1 it stays clear of the customer holding the catch.
  float _panelScale = 1.0f;

 private:
  void ShowPaid(int coins);
  void HidePanel();
  void SetButtonsActive(bool open, bool doubled);

  State _state = State::None;
  int _level = 0;
  std::optional<Vector2> _openPlace;  // the open button's place beside the double button
};

}  // namespace wc
