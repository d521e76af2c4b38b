#pragma once
// Shows a payment: whenever the balance grows, coins fly from a point of the scene into the coin counter.
#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"
#include "engine/scene_io/FieldTable.h"
#include "game/flow/CoinAnimator.h"

namespace wc {

class CoinPaymentEffect : public Behaviour {
 public:
  static void Fields(FieldTable<CoinPaymentEffect>& t) {
    t.Field("_coinAnimator", &CoinPaymentEffect::_coinAnimator);
    t.Field("_from", &CoinPaymentEffect::_from);
  }

  void Start() override;

  Ref<CoinAnimator> _coinAnimator;
  // Where the coins come from; this object when empty.
  Ref<Transform> _from;

 private:
  void OnBalance(int balance);
  bool _seen = false;
  int _last = 0;
};

}  // namespace wc
