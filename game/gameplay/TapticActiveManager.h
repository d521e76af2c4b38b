#pragma once
// The light haptic pulse of a strike, through the platform's haptics service. Long-lived: it survives
// scene loads, and copies in later scenes remove themselves. The pulse honours the vibration setting.
#include "engine/scene_io/FieldTable.h"
#include "game/foundation/SingletonBehaviour.h"

namespace wc {

class TapticActiveManager : public SingletonBehaviour<TapticActiveManager> {
 public:
  static void Fields(FieldTable<TapticActiveManager>&) {}
  void Start() override;
  void Impact();
};

}  // namespace wc
