/*
 * Ties the gameplay component classes to the string names under which the registry knows them. One
 * function makes all the calls, and each passes only a type and a name, so no component object is
 * handed over here. The header only forward-declares the registry, which keeps the component
 * headers listed here out of the files that call this function.
 */
#include "game/gameplay/GameplayComponents.h"

#include "engine/scene_io/ComponentRegistry.h"
#include "game/gameplay/ArmPoseBinder.h"
#include "game/gameplay/DragHandler.h"
#include "game/gameplay/Fish.h"
#include "game/gameplay/FishAttackedObserver.h"
#include "game/gameplay/FishAttackedParticleManager.h"
#include "game/gameplay/FishSize.h"
#include "game/gameplay/FloatingMessage.h"
#include "game/gameplay/FollowingCameraManager.h"
#include "game/gameplay/GameTargetFishSelecter.h"
#include "game/gameplay/ImpulseManager.h"
#include "game/gameplay/PerfectText.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/PlayerController.h"
#include "game/gameplay/PlayerController2.h"
#include "game/gameplay/PlayerModel.h"
#include "game/gameplay/ProgressUI.h"
#include "game/gameplay/ScreenFishManager.h"
#include "game/gameplay/SEManager.h"
#include "game/gameplay/StageArea.h"
#include "game/gameplay/StickEnd.h"
#include "game/gameplay/StopPointStack.h"
#include "game/gameplay/TapticActiveManager.h"
#include "game/gameplay/TargetMarker.h"
#include "game/gameplay/TutorialManager.h"
#include "game/gameplay/UserControlABTesting.h"

namespace wc {

// Each string repeats its class name exactly. A new component needs both its header above and a
// call here, and renaming a class does not change its string, so the two must be kept in step by
// hand.
void RegisterGameplayComponents(ComponentRegistry& registry) {
  registry.Register<Fish>("Fish");
  registry.Register<StageArea>("StageArea");
  registry.Register<ScreenFishManager>("ScreenFishManager");
  registry.Register<FishSize>("FishSize");
  registry.Register<DragHandler>("DragHandler");
  registry.Register<Player>("Player");
  registry.Register<PlayerModel>("PlayerModel");
  // Both drag controllers are registered under separate names. They drive different bodies: this
  // one moves the end point of Player, the next one spins the left shoulder of PlayerModel.
  registry.Register<PlayerController>("PlayerController");
  registry.Register<PlayerController2>("PlayerController2");
  registry.Register<UserControlABTesting>("UserControlABTesting");
  registry.Register<TutorialManager>("TutorialManager");
  registry.Register<FollowingCameraManager>("FollowingCameraManager");
  registry.Register<StickEnd>("StickEnd");
  registry.Register<StopPointStack>("StopPointStack");
  registry.Register<FishAttackedObserver>("FishAttackedObserver");
  registry.Register<FishAttackedParticleManager>("FishAttackedParticleManager");
  registry.Register<ImpulseManager>("ImpulseManager");
  registry.Register<SEManager>("SEManager");
  registry.Register<TapticActiveManager>("TapticActiveManager");
  registry.Register<PerfectText>("PerfectText");
  registry.Register<ProgressUI>("ProgressUI");
  registry.Register<FloatingMessage>("FloatingMessage");
  registry.Register<GameTargetFishSelecter>("GameTargetFishSelecter");
  registry.Register<TargetMarker>("TargetMarker");
  registry.Register<ArmPoseBinder>("ArmPoseBinder");
}

}  // namespace wc
