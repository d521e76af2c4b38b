/*
 * Loads the stored sound and vibration settings into the panel's switches, then subscribes to
 * their changes. Both switches must exist; if one is missing, neither is connected.
 */
#include "game/settings/SettingsManager.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/foundation/PersistedValues.h"

namespace wc {

void SettingsManager::Start() {
  ToggleMobileUI* sound = _settingsPanel ? _settingsPanel->SoundToggle() : nullptr;
  ToggleMobileUI* vibration = _settingsPanel ? _settingsPanel->VibrationToggle() : nullptr;
  if (!sound || !vibration) {
    Log::Error("SettingsManager on \"" + gameObject().name + "\" has no settings panel with both switches");
    return;
  }
  // SetValue raises nothing, so showing the stored values never writes them back.
  sound->SetValue(SoundActive::Value());
  vibration->SetValue(VibrationActive::Value());

  // The handlers capture nothing, so they do not depend on this manager still existing. The mixer
  // takes the opposite sense: on means not muted.
  sound->OnValueChanged += [](bool isOn) {
    SoundActive::SetValue(isOn);
    Context::Current().Get<AudioSystem>().SetMuted(!isOn);
  };
  vibration->OnValueChanged += [](bool isOn) { VibrationActive::SetValue(isOn); };
}

}  // namespace wc
