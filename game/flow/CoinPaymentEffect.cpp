/*
 * Reacts to balance changes with coin flights, and replays a payment carried over from the
 * previous scene. Balance values arrive through a subscription made in Start; LateUpdate then
 * decides, once per frame, whether a payment was covered and must be handed on. A carried payment
 * is taken in Start and played by PlayCarried after a delay, during which the counter is held at
 * the old balance. From then on the animator's arrival events move the counter up and finally
 * release it.
 */
#include "game/flow/CoinPaymentEffect.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/flow/CoveredPayment.h"
#include "game/flow/SceneTransition.h"
#include "game/flow/TotalCoinObserver.h"

namespace wc {

void CoinPaymentEffect::Start() {
  TotalCoinObserver* coins = TotalCoinObserver::Singleton.Get();
  if (!coins) {
    Log::Error("CoinPaymentEffect on '" + gameObject().name + "': the scene has no TotalCoinObserver");
    return;
  }
  coins->Coin.Subscribe(*this, [this](int balance) { OnBalance(balance); });
  // These handlers also fire for ordinary payments; `_counting` limits them to the carried flight.
  if (CoinAnimator* animator = _coinAnimator.Get()) {
    animator->OnOneAnimEnd().Subscribe(*this, [this](rx::Unit) {
      if (!_counting) return;
      ++_landed;
      TotalCoinText* text = _coinText.Get();
      TotalCoinObserver* observer = TotalCoinObserver::Singleton.Get();
      if (!text || !observer) return;
      const int count = std::max(1, _coinAnimator ? _coinAnimator->CoinCount : 1);
      const int to = observer->Coin.Value();
      text->ShowCounting(_carriedFrom + (to - _carriedFrom) * std::min(_landed, count) / count);
    });
    animator->OnAnimEnd().Subscribe(*this, [this](rx::Unit) {
      if (!_counting) return;
      _counting = false;
      if (TotalCoinText* text = _coinText.Get()) text->Release();
    });
  }

  // Only a scene that can show the coins takes a payment handed on to it.
  if (!_coinAnimator && !_coinText) return;
  CoveredPayment* carried = CoveredPayment::Singleton.Get();
  // Take empties the carrier, so the payment is consumed here even if the next check finds nothing
  // to count up.
  std::optional<int> from = carried ? carried->Take() : std::nullopt;
  if (!from || *from >= coins->Coin.Value()) return;
  _carriedFrom = *from;
  if (TotalCoinText* text = _coinText.Get()) text->ShowCounting(_carriedFrom);
  const SceneTransition* transition = SceneTransition::Singleton.Get();
  const float hidden = transition ? std::max(0.0f, transition->SecondsToHide() - revealLead) : 0.0f;
  Invoke(&CoinPaymentEffect::PlayCarried, hidden);
}

void CoinPaymentEffect::LateUpdate() {
  if (!_unseenFrom) return;
  // The overlay goes up in the same frame as the payment it covers (the result scene pays, then plays it).
  const SceneTransition* transition = SceneTransition::Singleton.Get();
  if (transition && transition->IsShown()) {
    if (CoveredPayment* carry = CoveredPayment::Singleton.Get()) carry->Carry(*_unseenFrom);
  }
  _unseenFrom.reset();
}

void CoinPaymentEffect::OnBalance(int balance) {
  // The first value is the balance the scene opened with, not a payment.
  const bool paid = _seen && balance > _last;
  // Keeps the first balance of the frame: going 10, 15, 20 leaves 10, so the hand-on covers both
  // payments.
  if (paid && !_unseenFrom) _unseenFrom = _last;
  _seen = true;
  _last = balance;
  if (paid && _coinAnimator) Fly();
}

void CoinPaymentEffect::PlayCarried() {
  _landed = 0;
  // Set before Fly, so that arrivals from this flight are counted.
  _counting = _coinText && _coinAnimator && _coinAnimator->CoinCount > 0;
  if (_coinAnimator) Fly();
  // No arrival will release the counter in this case, so it is released at once.
  if (!_counting) {
    if (TotalCoinText* text = _coinText.Get()) text->Release();
  }
}

void CoinPaymentEffect::Fly() {
  CoinAnimator* animator = _coinAnimator.Get();
  if (!animator) return;
  Transform* from = _from.Get();
  animator->PlayAnimation(from ? *from : transform());
}

}  // namespace wc
