#pragma once
// Shows the coin balance in a text element and keeps it up to date. Two names for the same behaviour, each
// with its own field name, so either can be placed wherever the balance is shown.
#include <optional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/scene_io/FieldTable.h"
#include "engine/ui/Text.h"

namespace wc {

// Plain decimal digits, a leading minus sign for a negative value, no separators.
std::string CoinText(int balance);

class CoinTextBinding : public Behaviour {
 public:
  void Start() override;

  // Shows `value` in place of the balance, to count up a payment the player has not seen yet, until
  // Release() or the next change of the balance, which shows the balance again.
  void ShowCounting(int value);
  void Release();

 protected:
  virtual ui::Text* Target() const = 0;

 private:
  void Show();

  int _balance = 0;
  std::optional<int> _counting;
};

class TotalCoinText : public CoinTextBinding {
 public:
  static void Fields(FieldTable<TotalCoinText>& t) { t.Field("_amount", &TotalCoinText::_amount); }
  Ref<ui::Text> _amount;

 protected:
  ui::Text* Target() const override { return _amount.Get(); }
};

class CoinTextWriter : public CoinTextBinding {
 public:
  static void Fields(FieldTable<CoinTextWriter>& t) { t.Field("_coinText", &CoinTextWriter::_coinText); }
  Ref<ui::Text> _coinText;

 protected:
  ui::Text* Target() const override { return _coinText.Get(); }
};

}  // namespace wc
