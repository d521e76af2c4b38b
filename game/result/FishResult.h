#pragma once
// A fish of the result scene's fish set: it shows the dead catch, switching its animator to "Die" when it
// starts (the first frame it is active).
#include "engine/anim/Animator.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/scene_io/FieldTable.h"

namespace wc {

class FishResult : public Behaviour {
 public:
  static constexpr const char* ANIM_DIE = "Die";

  static void Fields(FieldTable<FishResult>& t) { t.Field("_controller", &FishResult::_controller); }

  void Start() override { Die(); }
  void Die();

  Ref<Animator> _controller;
};

}  // namespace wc
