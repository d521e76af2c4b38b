#pragma once
// Registers the UI's components with their field tables, and the settings the UI reads.
#include "engine/core/ViewFit.h"
#include "engine/scene_io/ComponentRegistry.h"

namespace wc {
class Settings;
}

namespace wc::ui {

// Components: RectTransform, Canvas, CanvasScaler, Image, RawImage, Text, Button, ProgressBar.
void RegisterUiComponents(ComponentRegistry& registry);
// "ui.screen_width", "ui.screen_height" (the window's size when it opens and the headless screen, default
// 540x960), "ui.min_aspect", "ui.max_aspect" (the aspects the view extends over, ViewFit.h) and
// "ui.drag_threshold" (10 px). Define before the settings files are applied; ApplyUiSettings then hands the
// values to the UI.
void DefineUiSettings(Settings& settings);
void ApplyUiSettings(const Settings& settings);
// The "ui.min_aspect" and "ui.max_aspect" settings (no limit where one is not defined).
AspectRange ViewAspects(const Settings& settings);

}  // namespace wc::ui
