/*
 * Picks the fish to hunt once, at start, from the persisted count of cleared levels. One index
 * drives both the request picture and the fish, which is then handed to the marker and flagged as
 * the target. Missing scene references are skipped, but an empty list or a dead entry ends the
 * choice with an error.
 */
#include "game/gameplay/GameTargetFishSelecter.h"

#include "engine/core/Log.h"
#include "game/flow/SceneObjectPoly.h"
#include "game/foundation/PersistedValues.h"
#include "game/gameplay/Fish.h"
#include "game/gameplay/TargetMarker.h"

namespace wc {

void GameTargetFishSelecter::Fields(FieldTable<GameTargetFishSelecter>& t) {
    t.Field("_uiFishPoly", &GameTargetFishSelecter::_uiFishPoly);
    t.Field("_targetMarker", &GameTargetFishSelecter::_targetMarker);
    t.Field("_fishes", &GameTargetFishSelecter::_fishes);
  }

void GameTargetFishSelecter::Start() { Init(ClearedLevel::Value() + 1); }

void GameTargetFishSelecter::Init(int level) {
  // The same index the title's request and the result's customer take for this level.
  const int i = ClearedLevel::BeforeLevel(level);
  if (level < 1) Log::Warning("GameTargetFishSelecter: level " + std::to_string(level) + " is below 1; using the first fish");
  if (SceneObjectPoly* poly = _uiFishPoly.Get()) poly->ActivateByIndex(i);
  if (_fishes.empty()) {
    Log::Error("GameTargetFishSelecter on '" + gameObject().name + "' has no fish to choose from");
    return;
  }
  // The index wraps round the list: with 5 fishes, index 7 picks entry 2.
  Fish* fish = _fishes[static_cast<std::size_t>(i) % _fishes.size()].Get();
  if (!fish) {
    Log::Error("GameTargetFishSelecter on '" + gameObject().name + "' lists a fish that is gone");
    return;
  }
  _target = Ref<Fish>(fish);
  if (TargetMarker* marker = _targetMarker.Get()) {
    marker->SetTarget(&fish->transform());
    marker->SetTargetIcon(fish->_compassIcon);
  }
  fish->SetIsTarget(true);
}

}  // namespace wc
