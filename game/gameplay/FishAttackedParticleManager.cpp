#include "game/gameplay/FishAttackedParticleManager.h"

#include "engine/core/GameObject.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/scene_io/SceneFiles.h"
#include "game/foundation/SingletonBehaviour.h"

namespace wc {

void FishAttackedParticleManager::Awake() { ClaimSingleton(Singleton, *this); }

void FishAttackedParticleManager::PlayEffect(Vector3 pos) {
  // Both copies are made before either plays, as the strike's two effects start together.
  GameObject* blood = _bloodEffPref ? Instantiate(_bloodEffPref, pos, Quaternion::identity()) : nullptr;
  GameObject* hit = _hitEffPref ? Instantiate(_hitEffPref, pos, Quaternion::identity()) : nullptr;
  for (GameObject* copy : {blood, hit}) {
    if (!copy) continue;
    if (auto* effect = copy->GetComponent<ParticleSystem>()) effect->Play();
  }
}

}  // namespace wc
