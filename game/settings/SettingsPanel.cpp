/*
 * Binds the panel's scene fields and switches two objects on or off: the panel's own object and
 * the reward badge.
 */
#include "game/settings/SettingsPanel.h"

#include "engine/core/GameObject.h"

namespace wc {

void SettingsPanel::Fields(FieldTable<SettingsPanel>& t) {
  t.Field("_soundToggle", &SettingsPanel::_soundToggle);
  t.Field("_vibrationToggle", &SettingsPanel::_vibrationToggle);
  t.Field("_instagramLink", &SettingsPanel::_instagramLink);
  t.Field("_firstInstagramLinkTapReward", &SettingsPanel::_firstInstagramLinkTapReward);
}

void SettingsPanel::Show() { gameObject().SetActive(true); }

void SettingsPanel::Hide() { gameObject().SetActive(false); }

void SettingsPanel::SetInstagramRewardActive(bool isActive) {
  // The badge is optional; without one the request is silently ignored.
  if (_firstInstagramLinkTapReward) _firstInstagramLinkTapReward->SetActive(isActive);
}

}  // namespace wc
