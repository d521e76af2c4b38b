// The drawn side of a fish: its animator and its target effect. Kept out of Fish.cpp so the physics
// headers and the render headers never meet in one file.
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/fx/ParticleSystem.h"
#include "game/gameplay/Fish.h"

namespace wc {

void Fish::Fields(FieldTable<Fish>& t) {
  t.Field("_controller", &Fish::_controller);
  t.Field("_effOnTarget", &Fish::_effOnTarget);
  t.Field("_compassIcon", &Fish::_compassIcon);
}

void Fish::PlayState(const char* state) {
  if (Animator* animator = _controller.Get()) animator->Play(state);
}

void Fish::SetTargetEffect(bool playing) {
  ParticleSystem* effect = _effOnTarget.Get();
  if (!effect) return;
  if (playing) {
    if (!effect->gameObject().activeSelf()) effect->gameObject().SetActive(true);
    effect->Play();
  } else {
    effect->Stop();
  }
}

}  // namespace wc
