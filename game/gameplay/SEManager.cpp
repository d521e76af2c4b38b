#include "game/gameplay/SEManager.h"

#include "engine/audio/AudioSource.h"
#include "game/foundation/PersistedValues.h"
#include "game/foundation/SingletonBehaviour.h"

namespace wc {

void SEManager::Fields(FieldTable<SEManager>& t) { t.Field("_fishAttack", &SEManager::_fishAttack); }

void SEManager::Awake() { ClaimSingleton(Singleton, *this); }

AudioSource* SEManager::FishAttack() const { return _fishAttack.Get(); }

void SEManager::PlayFishAttack() {
  if (!SoundActive::Value()) return;
  if (AudioSource* source = _fishAttack.Get()) source->Play();
}

}  // namespace wc
