#include "game/flow/LoadSceneScript.h"

#include <algorithm>

#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

namespace wc {

float LoadSceneScript::FillRate(float amount) {
  if (amount < _period1) return speed1;
  if (amount < _period2) return speed2;
  if (amount < 1.0f) return speed3;
  return 0.0f;
}

void LoadSceneScript::Update() {
  if (ui::ProgressBar* bar = _progressBar.Get()) bar->SetFillAmount(std::min(_amount, 1.0f));
  // Asked again every frame until the scene has changed; the frame that asks shows the bar full.
  if (_amount >= 1.0f) SceneManager::LoadScene(_firstGameSceneName);
  const float rate = FillRate(_amount);
  if (rate <= 0) return;
  _amount += Time::deltaTime() * rate;
}

}  // namespace wc
