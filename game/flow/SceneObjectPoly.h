#pragma once
// Shows one object out of a scene-configured set, chosen by a running number (the level): entry
// `index mod count`. Customers, fishes and target images are picked this way.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/scene_io/FieldTable.h"

namespace wc {

class SceneObjectPoly : public Behaviour {
 public:
  static void Fields(FieldTable<SceneObjectPoly>& t) { t.Field("_objects", &SceneObjectPoly::_objects); }

  // Activates entry `index mod count` and returns it; the others stay as they are. Null, with an error line,
  // when the set is empty or the chosen entry is gone.
  GameObject* ActivateByIndex(int index);
  void DeactivateAll();

  // The entry ActivateByIndex(index) would choose; -1 for an empty set.
  int WrappedIndex(int index) const;

  std::vector<Ref<GameObject>> _objects;
};

}  // namespace wc
