#pragma once
// The strike counter bar: an image whose fill shows strikes out of the limit.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/scene_io/FieldTable.h"
#include "engine/ui/Image.h"

namespace wc {

class ProgressUI : public Behaviour {
 public:
  static void Fields(FieldTable<ProgressUI>& t) { t.Field("_bar", &ProgressUI::_bar); }

  // A bar fills: the scene format cannot name an image's type (the key is the component's), so it is set here.
  void Awake() override {
    if (ui::Image* bar = _bar.Get()) bar->type = ui::ImageType::Filled;
  }

  void SetProgress(float rate) {
    if (ui::Image* bar = _bar.Get()) bar->SetFillAmount(rate);
  }
  float progress() const { return _bar ? _bar->fillAmount() : 0.0f; }

  Ref<ui::Image> _bar;
};

}  // namespace wc
