#pragma once
// The one-time follow reward: the first tap on the settings panel's Instagram link adds INSTA_RWD coins to the
// balance. The badge next to the link advertises the reward until it has been paid; the paid state is stored,
// so it holds across runs.
#include "engine/core/Behaviour.h"
#include "engine/scene_io/FieldTable.h"
#include "game/settings/SettingsPanel.h"

namespace wc {

class CoinRewardManager : public Behaviour {
 public:
  static constexpr int INSTA_RWD = 100;

  static void Fields(FieldTable<CoinRewardManager>& t) {
    t.Field("_settingsPanel", &CoinRewardManager::_settingsPanel);
  }

  Ref<SettingsPanel> _settingsPanel;

  void Start() override;

 private:
  void OnInstagramLinkTapped();
};

}  // namespace wc
