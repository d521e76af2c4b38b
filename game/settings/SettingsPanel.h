#pragma once
// The settings panel: the sound and vibration switches, the Instagram link and the badge that advertises
// the link's one-time reward. The panel is open while its own scene object is active; scene-configured
// buttons call Show and Hide.
#include "engine/core/Behaviour.h"
#include "engine/scene_io/FieldTable.h"
#include "game/settings/ToggleMobileUI.h"
#include "game/settings/UrlLink.h"

namespace wc {

class SettingsPanel : public Behaviour {
 public:
  static void Fields(FieldTable<SettingsPanel>& t);

  ToggleMobileUI* SoundToggle() const { return _soundToggle.Get(); }
  ToggleMobileUI* VibrationToggle() const { return _vibrationToggle.Get(); }
  UrlLink* InstagramLink() const { return _instagramLink.Get(); }

  void Show();
  void Hide();
  void SetInstagramRewardActive(bool isActive);

  Ref<ToggleMobileUI> _soundToggle;
  Ref<ToggleMobileUI> _vibrationToggle;
  Ref<UrlLink> _instagramLink;
  Ref<GameObject> _firstInstagramLinkTapReward;
};

}  // namespace wc
