/*
 * Registers the settings behaviours by name, then the methods that scene buttons can call by name.
 * The component registry is passed in, while the click table is taken from the current Context, so
 * a UiCalls must be installed there before this runs.
 */
#include "game/settings/SettingsComponents.h"

#include "engine/scene_io/ComponentRegistry.h"
#include "engine/ui/UiCalls.h"
#include "game/settings/CoinRewardManager.h"
#include "game/settings/OurGamesVideoClip.h"
#include "game/settings/SettingsManager.h"
#include "game/settings/SettingsPanel.h"
#include "game/settings/ToggleMobileUI.h"
#include "game/settings/UrlLink.h"

namespace wc {

void RegisterSettingsComponents(ComponentRegistry& registry) {
  registry.Register<ToggleMobileUI>("ToggleMobileUI");
  registry.Register<SettingsPanel>("SettingsPanel");
  registry.Register<SettingsManager>("SettingsManager");
  registry.Register<UrlLink>("UrlLink");
  registry.Register<CoinRewardManager>("CoinRewardManager");
  registry.Register<OurGamesVideoClip>("OurGamesVideoClip");

  auto& calls = Context::Current().Get<ui::UiCalls>();
  // Buttons refer to these methods by the string, so renaming one here breaks the scene files that
  // use it.
  calls.Register("SwitchToggle", &ToggleMobileUI::SwitchToggle);
  calls.Register("Show", &SettingsPanel::Show);
  calls.Register("Hide", &SettingsPanel::Hide);
  calls.Register("OnClick", &UrlLink::OnClick);
  calls.Register("OpenURL", &OurGamesVideoClip::OpenURL);
}

}  // namespace wc
