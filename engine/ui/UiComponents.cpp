/*
 * Connects the UI to the engine's registry and settings: component types get the names they are
 * registered under, settings get defaults and ranges, and the configured values are passed to the
 * current context's UiSystem. ApplyUiSettings reads only what DefineUiSettings or another caller
 * has defined, so an undefined setting leaves UiSystem's present value in place.
 */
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
  settings.Define("ui.screen_width", std::int64_t{540},
                  "width of the window when it opens, and of the screen when there is none (headless)",
                  Settings::Range{1, 16384});
  settings.Define("ui.screen_height", std::int64_t{960},
                  "height of the window when it opens, and of the screen when there is none (headless)",
                  Settings::Range{1, 16384});
  // The default screen, 540 / 960 = 0.5625, lies inside the default limits of 0.45 and 0.8.
  settings.Define("ui.min_aspect", 0.45,
                  "narrowest view (width / height) the game extends to; a taller window gets bars above and below",
                  Settings::Range{0.1, 10});
  settings.Define("ui.max_aspect", 0.8,
                  "widest view (width / height) the game extends to; a wider window gets bars at the sides",
                  Settings::Range{0.1, 10});
  settings.Define("ui.drag_threshold", 10.0, "pixels a pressed pointer travels before drag events start",
                  Settings::Range{0, 1000});
}

// Each limit is checked by itself, so one may be set while the other keeps AspectRange's default.
AspectRange ViewAspects(const Settings& settings) {
  AspectRange range;
  if (settings.IsDefined("ui.min_aspect")) range.minAspect = static_cast<float>(settings.GetDouble("ui.min_aspect"));
  if (settings.IsDefined("ui.max_aspect")) range.maxAspect = static_cast<float>(settings.GetDouble("ui.max_aspect"));
  return range;
}

void ApplyUiSettings(const Settings& settings) {
  UiSystem& ui = Context::Current().Get<UiSystem>();
  // Width and height are needed together because the view is fitted from their ratio; with only
  // one defined, the screen size stays as it was. UiSystem receives the fitted view's size, not
  // the raw settings.
  if (settings.IsDefined("ui.screen_width") && settings.IsDefined("ui.screen_height")) {
    // Without a window the game's view is fitted as a window's would be (the display refits it when one opens).
    ViewRect view = FitView(static_cast<int>(settings.GetInt("ui.screen_width")),
                            static_cast<int>(settings.GetInt("ui.screen_height")), ViewAspects(settings));
    ui.SetScreenSize(view.width, view.height);
  }
  if (settings.IsDefined("ui.drag_threshold")) ui.SetDragThreshold(static_cast<float>(settings.GetDouble("ui.drag_threshold")));
}

}  // namespace wc::ui
