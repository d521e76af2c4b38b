#pragma once
namespace wc {
class ComponentRegistry;

// ToggleMobileUI, SettingsPanel, SettingsManager, UrlLink, CoinRewardManager and OurGamesVideoClip for scene
// files, with the click methods their buttons name: "SwitchToggle", "Show", "Hide", "OnClick", "OpenURL".
void RegisterSettingsComponents(ComponentRegistry& registry);
}  // namespace wc
