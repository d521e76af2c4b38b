#include "game/gameplay/ScreenFishManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "game/foundation/ProjectConstants.h"

namespace wc {

void ScreenFishManager::Start() { _transform = Ref<Transform>(transform()); }

void ScreenFishManager::OnTriggerEnter(Collider&) { Log::Debug("enter"); }

void ScreenFishManager::OnTriggerExit(Collider& other) {
  Log::Debug("exit");
  GameObject& leaving = other.gameObject();
  if (leaving.layer != LayerNo::ATTACK_TARGET) return;
  float centre = transform().position().x;
  Vector3 p = leaving.transform().position();
  p.x = p.x > centre ? centre - WRAP_OFFSET : centre + WRAP_OFFSET;
  leaving.transform().SetPosition(p);
}

}  // namespace wc
