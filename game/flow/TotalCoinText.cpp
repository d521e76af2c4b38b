#include "game/flow/TotalCoinText.h"

#include "engine/core/Log.h"
#include "game/flow/TotalCoinObserver.h"

namespace wc {

std::string CoinText(int balance) { return std::to_string(balance); }

void CoinTextBinding::Start() {
  TotalCoinObserver* coins = TotalCoinObserver::Singleton.Get();
  if (!coins) {
    Log::Error(TypeName() + " on '" + gameObject().name + "': the scene has no TotalCoinObserver");
    return;
  }
  if (!Target()) {
    Log::Error(TypeName() + " on '" + gameObject().name + "' has no text element");
    return;
  }
  Target()->SetText(CoinText(coins->Coin.Value()));
  // Tied to this behaviour: a coin text that goes before the balance stops being written to.
  coins->Coin.Subscribe(*this, [this](int value) {
    if (ui::Text* text = Target()) text->SetText(CoinText(value));
  });
}

}  // namespace wc
