#pragma once
// The loading scene: a bar that fills slowly, then faster, and loads the first game scene once it is full.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/scene_io/FieldTable.h"
#include "engine/ui/ProgressBar.h"

namespace wc {

class LoadSceneScript : public Behaviour {
 public:
  static constexpr float _period1 = 0.1f;
  static constexpr float _period2 = 0.3f;
  static constexpr float speed1 = 0.1f;
  static constexpr float speed2 = 0.3f;
  static constexpr float speed3 = 0.5f;

  static void Fields(FieldTable<LoadSceneScript>& t) {
    t.Field("_progressBar", &LoadSceneScript::_progressBar);
    t.Field("_firstGameSceneName", &LoadSceneScript::_firstGameSceneName);
  }

  // Fill per second at `amount`; 0 once the bar is full.
  static float FillRate(float amount);

  void Update() override;

  float amount() const { return _amount; }

  Ref<ui::ProgressBar> _progressBar;
  std::string _firstGameSceneName = "GameScene";

 private:
  float _amount = 0;
};

}  // namespace wc
