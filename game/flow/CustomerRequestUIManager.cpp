/*
 * Switches on the title scene's request objects when asked, and turns the first press of play into
 * a delayed scene load. GoToGameScene starts the overlay and schedules ToNext, which begins the
 * asynchronous load.
 */
#include "game/flow/CustomerRequestUIManager.h"

#include "engine/core/Log.h"
#include "game/flow/SceneTransition.h"
#include "game/foundation/SingletonBehaviour.h"

namespace wc {

void CustomerRequestUIManager::Awake() { ClaimSingleton(Singleton, *this); }

void CustomerRequestUIManager::ShowComment() {
  if (GameObject* comment = _comment.Get()) {
    comment->SetActive(true);
  } else {
    Log::Error("CustomerRequestUIManager on '" + gameObject().name + "' has no comment object");
  }
}

void CustomerRequestUIManager::ShowPlayBtn() {
  if (GameObject* button = _playBtn.Get()) {
    button->SetActive(true);
  } else {
    Log::Error("CustomerRequestUIManager on '" + gameObject().name + "' has no play button");
  }
}

void CustomerRequestUIManager::GoToGameScene() {
  // A second tap before the scene changes would start a second load and restart the level it leads to.
  if (_pressed) return;
  _pressed = true;
  if (SceneTransition* transition = SceneTransition::Singleton.Get()) {
    transition->Play();
  } else {
    Log::Error("CustomerRequestUIManager: no SceneTransition in this run");
  }
  // Scheduled even when there is no transition, so the game scene still loads, only without the
  // overlay.
  Invoke(&CustomerRequestUIManager::ToNext, LOAD_DELAY);
}

// The operation is kept so that LoadOperation can expose its progress to callers.
void CustomerRequestUIManager::ToNext() { _loading = SceneManager::LoadSceneAsync(NextSceneName); }

}  // namespace wc
