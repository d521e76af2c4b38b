/*
 * Maps a running number onto a configured list and switches on the object found there.
 * ActivateByIndex hides nothing itself, so a caller that wants a single object visible calls
 * DeactivateAll first or starts with all of them inactive.
 */
#include "game/flow/SceneObjectPoly.h"

#include <string>

#include "engine/core/Log.h"

namespace wc {

int SceneObjectPoly::WrappedIndex(int index) const {
  const int count = static_cast<int>(_objects.size());
  // Must come before the remainder, which would otherwise divide by zero; ActivateByIndex takes
  // the -1 as "empty".
  if (count == 0) return -1;
  // With three objects, 7 gives 1, while -1 stays -1 here and becomes 2 below.
  int wrapped = index % count;
  // A negative number only comes from a damaged save; wrap it forwards so the scene stays playable.
  if (wrapped < 0) wrapped += count;
  return wrapped;
}

GameObject* SceneObjectPoly::ActivateByIndex(int index) {
  const int wrapped = WrappedIndex(index);
  if (wrapped < 0) {
    Log::Error("SceneObjectPoly on '" + gameObject().name + "' has no objects to choose from");
    return nullptr;
  }
  if (index < 0) {
    Log::Warning("SceneObjectPoly on '" + gameObject().name + "' was asked for entry " + std::to_string(index) +
                 "; showing entry " + std::to_string(wrapped));
  }
  GameObject* chosen = _objects[static_cast<std::size_t>(wrapped)].Get();
  if (!chosen) {
    Log::Error("SceneObjectPoly on '" + gameObject().name + "': entry " + std::to_string(wrapped) +
               " no longer exists");
    return nullptr;
  }
  chosen->SetActive(true);
  return chosen;
}

void SceneObjectPoly::DeactivateAll() {
  for (auto& entry : _objects) {
    if (GameObject* o = entry.Get()) o->SetActive(false);
  }
}

}  // namespace wc
