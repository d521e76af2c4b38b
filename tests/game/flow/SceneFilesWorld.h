#pragma once
// The real loading and title scenes, headless, inside the whole game on scripted services: UI layout, pointer
// routing, tweens and physics run as in the game, and the loop can reach the game scene.
#include <string>

#include "tests/game/flow/FlowWorld.h"
#include "tests/support/GameWorld.h"

namespace wc::testing {

class SceneFilesWorld {
 public:
  // The title scene as a run that starts there: the services first, as the application does.
  bool LoadTitle() { return game.Start("TitleScene"); }
  void Tap(Vector2 screen) { game.Tap(screen); }
  bool Active(const std::string& name) { return game.Active(name); }
  std::string SceneName() { return game.SceneName(); }

  GameWorld game;
  TestWorld& world = game.world;
};

}  // namespace wc::testing
