/*
 * Follows the observer's coin stream and writes one number to the text element: the counting value
 * while there is one, otherwise the last known balance. Subclasses supply only the element,
 * through Target().
 */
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
  _balance = coins->Coin.Value();
  Show();
  // Tied to this behaviour: a coin text that goes before the balance stops being written to.
  coins->Coin.Subscribe(*this, [this](int value) {
    // A notification that repeats the known balance, such as the one on subscribing, leaves a
    // running count alone; a real change ends it.
    if (value != _balance) _counting.reset();
    _balance = value;
    Show();
  });
}

void CoinTextBinding::ShowCounting(int value) {
  _counting = value;
  Show();
}

void CoinTextBinding::Release() {
  _counting.reset();
  Show();
}

void CoinTextBinding::Show() {
  if (ui::Text* text = Target()) text->SetText(CoinText(_counting.value_or(_balance)));
}

}  // namespace wc
