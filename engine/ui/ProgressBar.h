#pragma once
// A bar that fills left to right with a fraction 0..1: a background, and a fill drawn over it (its own,
// or the fill amount of a separate image when `fillImage` is set).
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

namespace wc::ui {

class ProgressBar : public Graphic {
 public:
  static void Fields(FieldTable<ProgressBar>& t);

  Color backgroundColor{0.2f, 0.2f, 0.2f, 1};
  // Drawn in `color`; inset from the background by `padding` units on every side.
  float padding = 0;
  Ref<Image> fillImage;

  float fillAmount() const { return fill_; }
  // Out-of-range values are clamped; NaN counts as empty.
  void SetFillAmount(float fraction);

  void Populate(UiMesh& mesh, const Rect& rect, float pixelsPerUnit) override;

 private:
  float fill_ = 0;
};

}  // namespace wc::ui
