#include "engine/ui/UiComponents.h"

#include "engine/core/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace wc::ui {

void RegisterUiComponents(ComponentRegistry& registry) {
  registry.Register<RectTransform>("RectTransform");
  registry.Register<Canvas>("Canvas");
  registry.Register<CanvasScaler>("CanvasScaler");
  registry.Register<Image>("Image");
  registry.Register<RawImage>("RawImage");
  registry.Register<Text>("Text");
  registry.Register<Button>("Button");
  registry.Register<ProgressBar>("ProgressBar");
}

void DefineUiSettings(Settings& settings) {
  settings.Define("ui.screen_width", std::int64_t{540}, "window width in pixels when there is no window (headless)",
                  Settings::Range{1, 16384});
  settings.Define("ui.screen_height", std::int64_t{960}, "window height in pixels when there is no window (headless)",
                  Settings::Range{1, 16384});
  settings.Define("ui.drag_threshold", 10.0, "pixels a pressed pointer travels before drag events start",
                  Settings::Range{0, 1000});
}

void ApplyUiSettings(const Settings& settings) {
  UiSystem& ui = Context::Current().Get<UiSystem>();
  if (settings.IsDefined("ui.screen_width") && settings.IsDefined("ui.screen_height")) {
    ui.SetScreenSize(static_cast<int>(settings.GetInt("ui.screen_width")),
                     static_cast<int>(settings.GetInt("ui.screen_height")));
  }
  if (settings.IsDefined("ui.drag_threshold")) ui.SetDragThreshold(static_cast<float>(settings.GetDouble("ui.drag_threshold")));
}

}  // namespace wc::ui
