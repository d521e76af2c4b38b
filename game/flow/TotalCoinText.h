#pragma once
// Shows the coin balance in a text element and keeps it up to date. Two names for the same behaviour, each
// with its own field name, so either can be placed wherever the balance is shown.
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

 protected:
  virtual ui::Text* Target() const = 0;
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
