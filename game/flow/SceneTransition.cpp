/*
 * Switches the overlay canvas on, schedules its hiding and reports times from two stored moments,
 * _shownAt and _hideAt. Whether it is up is read from the canvas itself.
 */
#include "game/flow/SceneTransition.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "game/foundation/SingletonBehaviour.h"

namespace wc {

void SceneTransition::Awake() { ClaimSingleton(Singleton, *this); }

void SceneTransition::Start() { DontDestroyOnLoad(gameObject()); }

void SceneTransition::Play() {
  // Has to run before the canvas is activated; a repeated Play() keeps the first start time, so
  // SecondsShown() runs on.
  if (!IsShown()) _shownAt = Time::time();
  _hideAt = Time::time() + HIDE_DELAY;
  if (GameObject* canvas = _transitionCanvas.Get()) {
    canvas->SetActive(true);
  } else {
    Log::Error("SceneTransition on '" + gameObject().name + "' has no transition canvas");
  }
  // Without this, Play() at 0 s and again at 2 s would still hide at 2.5 s instead of 4.5 s.
  CancelInvoke(&SceneTransition::Hide);
  Invoke(&SceneTransition::Hide, HIDE_DELAY);
}

void SceneTransition::Hide() {
  if (GameObject* canvas = _transitionCanvas.Get()) canvas->SetActive(false);
}

bool SceneTransition::IsShown() const {
  const GameObject* canvas = _transitionCanvas.Get();
  return canvas && canvas->activeSelf();
}

float SceneTransition::SecondsShown() const { return IsShown() ? Time::time() - _shownAt : 0.0f; }

float SceneTransition::SecondsToHide() const { return IsShown() ? std::max(0.0f, _hideAt - Time::time()) : 0.0f; }

}  // namespace wc
