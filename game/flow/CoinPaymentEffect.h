#pragma once
// Shows a payment: whenever the balance grows, coins fly from a point of the scene into the coin counter.
// A payment that the transition overlay covers in the same frame is not lost on the player: it is handed on
// (CoveredPayment), and the next scene's effect counts the counter up from the old balance, with the coin
// flight, as soon as its overlay uncovers it.
#include <optional>

#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"
#include "engine/scene_io/FieldTable.h"
#include "game/flow/CoinAnimator.h"
#include "game/flow/TotalCoinText.h"

namespace wc {

class CoinPaymentEffect : public Behaviour {
 public:
  static void Fields(FieldTable<CoinPaymentEffect>& t) {
    t.Field("_coinAnimator", &CoinPaymentEffect::_coinAnimator);
    t.Field("_from", &CoinPaymentEffect::_from);
    t.Field("_coinText", &CoinPaymentEffect::_coinText);
    t.Field("revealLead", &CoinPaymentEffect::revealLead);
  }

  void Start() override;
  void LateUpdate() override;

  // Empty in a scene that only hands its covered payments on.
  Ref<CoinAnimator> _coinAnimator;
  // Where the coins come from; this object when empty.
  Ref<Transform> _from;
  // The counter that counts a handed-on payment up; without it the counter shows the balance at once.
  Ref<TotalCoinText> _coinText;
  // Seconds before the overlay is hidden at which its uncovering lets the player see the counter.
  float revealLead = 0.3f;

 private:
  void OnBalance(int balance);
  void PlayCarried();
  void Fly();

  bool _seen = false;
  int _last = 0;
  std::optional<int> _unseenFrom;  // balance before this frame's payments
  int _carriedFrom = 0;
  int _landed = 0;
  bool _counting = false;
};

}  // namespace wc
