#include "game/gameplay/ShakeRoutine.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"

namespace wc {
namespace {

// One running shake of a shared state; the last to go, however it goes, puts the transform back at rest.
class RunningShake {
 public:
  RunningShake(std::shared_ptr<TransformShaker::State> state, Ref<Transform> target, Transform& t)
      : state_(std::move(state)), target_(target) {
    if (state_->running++ == 0) state_->rest = t.localPosition();
  }
  ~RunningShake() {
    if (--state_->running > 0) return;
    if (Transform* t = target_.Get()) t->SetLocalPosition(state_->rest);
  }
  RunningShake(const RunningShake&) = delete;
  RunningShake& operator=(const RunningShake&) = delete;
  Vector3 rest() const { return state_->rest; }

 private:
  std::shared_ptr<TransformShaker::State> state_;
  Ref<Transform> target_;
};

Routine RunShake(std::shared_ptr<TransformShaker::State> state, Ref<Transform> target, float duration,
                 float magnitude) {
  Transform* t = target.Get();
  if (!t) co_return;
  RunningShake shake(std::move(state), target, *t);
  float elapsed = 0;
  while (elapsed < duration) {
    t = target.Get();
    if (!t) co_return;
    float r1 = Random::Range(-1.0f, 1.0f);
    float r2 = Random::Range(-1.0f, 1.0f);
    const Vector3 rest = shake.rest();
    t->SetLocalPosition({rest.x + r1 * magnitude, rest.y + r2 * magnitude, rest.z});
    elapsed += Time::deltaTime();
    co_await NextFrame{};
  }
}

}  // namespace

Routine TransformShaker::Shake(Ref<Transform> target, float duration, float magnitude) {
  return RunShake(_state, target, duration, magnitude);
}

}  // namespace wc
