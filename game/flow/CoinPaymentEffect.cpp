#include "game/flow/CoinPaymentEffect.h"

#include "engine/core/Log.h"
#include "game/flow/TotalCoinObserver.h"

namespace wc {

void CoinPaymentEffect::Start() {
  TotalCoinObserver* coins = TotalCoinObserver::Singleton.Get();
  if (!coins) {
    Log::Error("CoinPaymentEffect on '" + gameObject().name + "': the scene has no TotalCoinObserver");
    return;
  }
  coins->Coin.Subscribe(*this, [this](int balance) { OnBalance(balance); });
}

void CoinPaymentEffect::OnBalance(int balance) {
  // The first value is the balance the scene opened with, not a payment.
  const bool paid = _seen && balance > _last;
  _seen = true;
  _last = balance;
  if (!paid) return;
  CoinAnimator* animator = _coinAnimator.Get();
  if (!animator) {
    Log::Error("CoinPaymentEffect on '" + gameObject().name + "' has no CoinAnimator");
    return;
  }
  Transform* from = _from.Get();
  animator->PlayAnimation(from ? *from : transform());
}

}  // namespace wc
