/*
 * Draws a bar as a background with a horizontal fill over it, or, when a separate image is
 * assigned, draws just the background and hands the fraction to that image.
 */
#include "engine/ui/ProgressBar.h"

#include <algorithm>
#include <cmath>

namespace wc::ui {

void ProgressBar::Fields(FieldTable<ProgressBar>& t) {
  GraphicFields(t);
  t.Field("backgroundColor", &ProgressBar::backgroundColor);
  t.Field("padding", &ProgressBar::padding);
  t.Field("fillImage", &ProgressBar::fillImage);
  t.Setter<float>("fillAmount", [](ProgressBar& b, float v) { b.SetFillAmount(v); });
}

void ProgressBar::SetFillAmount(float fraction) {
  fill_ = std::isnan(fraction) ? 0.0f : Mathf::Clamp01(fraction);
  if (Image* img = fillImage.Get()) img->SetFillAmount(fill_);
}

void ProgressBar::Populate(UiMesh& mesh, const Rect& rect, float /*pixelsPerUnit*/) {
  mesh.AddRect(rect, backgroundColor * tint);
  if (fillImage) return;
  // Capping the inset at half the shorter side keeps the inner size from going negative: a 100 by
  // 10 bar with padding 8 uses 5, leaving height 0.
  float pad = std::clamp(padding, 0.0f, std::min(rect.width, rect.height) * 0.5f);
  Rect inner{rect.x + pad, rect.y + pad, rect.width - 2 * pad, rect.height - 2 * pad};
  AppendFilledRect(mesh, inner, drawColor(), {}, FillMethod::Horizontal, 0, true, fill_);
}

}  // namespace wc::ui
