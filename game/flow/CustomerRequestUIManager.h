#pragma once
// The title scene's request: the speech bubble, then the play button that leads to the game scene.
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/scene_io/FieldTable.h"

namespace wc {

class CustomerRequestUIManager : public Behaviour {
 public:
  static constexpr float LOAD_DELAY = 0.5f;

  static inline Ref<CustomerRequestUIManager> Singleton;

  static void Fields(FieldTable<CustomerRequestUIManager>& t) {
    t.Field("_comment", &CustomerRequestUIManager::_comment);
    t.Field("_playBtn", &CustomerRequestUIManager::_playBtn);
    t.Field("NextSceneName", &CustomerRequestUIManager::NextSceneName);
  }

  void Awake() override;

  void ShowComment();
  void ShowPlayBtn();
  // The play button's click handler ("GoToGameScene" in scene files): the overlay now, the game scene
  // LOAD_DELAY seconds later. Taps after the first are ignored.
  void GoToGameScene();
  void ToNext();

  bool HasPressedPlay() const { return _pressed; }
  // The load ToNext started; empty before.
  const std::shared_ptr<AsyncOperation>& LoadOperation() const { return _loading; }
  // The play button once the scene has set it (it shows after the comment); what a player, the bot or a test
  // taps to start a level.
  GameObject* PlayButton() const { return _playBtn.Get(); }

  std::string NextSceneName = "SampleSceneV1";

 private:
  Ref<GameObject> _comment;
  Ref<GameObject> _playBtn;
  bool _pressed = false;
  std::shared_ptr<AsyncOperation> _loading;
};

}  // namespace wc
