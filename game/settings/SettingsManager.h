#pragma once
// Connects the panel's two switches to the stored sound and vibration settings: shows the stored values when
// it starts and stores every change the player makes. Sound changes reach the mixer at once; haptic impacts
// read the stored vibration setting each time.
#include "engine/core/Behaviour.h"
#include "engine/scene_io/FieldTable.h"
#include "game/settings/SettingsPanel.h"

namespace wc {

class SettingsManager : public Behaviour {
 public:
  static void Fields(FieldTable<SettingsManager>& t) { t.Field("_settingsPanel", &SettingsManager::_settingsPanel); }

  Ref<SettingsPanel> _settingsPanel;

  void Start() override;
};

}  // namespace wc
