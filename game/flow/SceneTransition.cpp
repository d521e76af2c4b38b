#include "game/flow/SceneTransition.h"

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "game/foundation/SingletonBehaviour.h"

namespace wc {

void SceneTransition::Awake() { ClaimSingleton(Singleton, *this); }

void SceneTransition::Start() { DontDestroyOnLoad(gameObject()); }

void SceneTransition::Play() {
  if (GameObject* canvas = _transitionCanvas.Get()) {
    canvas->SetActive(true);
  } else {
    Log::Error("SceneTransition on '" + gameObject().name + "' has no transition canvas");
  }
  CancelInvoke(&SceneTransition::Hide);
  Invoke(&SceneTransition::Hide, HIDE_DELAY);
}

void SceneTransition::Hide() {
  if (GameObject* canvas = _transitionCanvas.Get()) canvas->SetActive(false);
}

}  // namespace wc
