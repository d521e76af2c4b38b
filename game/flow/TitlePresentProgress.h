#pragma once
// Shows the present bar of the title scene for the level about to be played.
#include "engine/core/Behaviour.h"
#include "engine/scene_io/FieldTable.h"
#include "game/flow/PresentProgress.h"

namespace wc {

class TitlePresentProgress : public Behaviour {
 public:
  static void Fields(FieldTable<TitlePresentProgress>& t) {
    t.Field("_presentProgress", &TitlePresentProgress::_presentProgress);
  }

  void Start() override;

  Ref<PresentProgress> _presentProgress;
};

}  // namespace wc
