#include "game/gameplay/FloatingMessage.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace wc {

void FloatingMessage::OnEnable() {
  age_ = 0;
  lift_ = 0;
  // A message switched on for the first time has not been laid out yet: lay it out so that it rises from
  // where its template places it, not from its parent's middle.
  if (auto* rect = gameObject().GetComponent<ui::RectTransform>()) rect->LayoutChain();
  start_ = transform().localPosition();
  begun_ = true;
  dismissing_ = false;
  if (spacing > 0 || clearsOthers) {
    if (Transform* parent = transform().parent()) {
      for (Transform* sibling : parent->children()) {
        if (sibling == &transform() || sibling->gameObject().IsMarkedForDestroy()) continue;
        auto* other = sibling->gameObject().GetComponent<FloatingMessage>();
        if (!other || !other->showing() || !other->gameObject().activeInHierarchy()) continue;
        if (clearsOthers) other->Dismiss(clearSeconds);
        else other->Lift(spacing);
      }
    }
  }
  Apply();
}

void FloatingMessage::Dismiss(float seconds) {
  if (dismissing_) return;
  dismissFrom_ = Alpha();
  dismissing_ = true;
  dismissSeconds_ = std::max(seconds, 0.0f);
  dismissLeft_ = dismissSeconds_;
  Apply();
}

void FloatingMessage::Lift(float units) {
  lift_ += units;
  // A message pushed up by a newer one starts to fade: the newest reads best, and a burst of misses does not
  // build a tower of text.
  age_ = std::max(age_, fadeFrom * lifetime);
  Apply();
}

void FloatingMessage::Update() {
  if (!begun_) return;
  if (dismissing_) {
    dismissLeft_ -= Time::deltaTime();
    if (dismissLeft_ <= 0) {
      Destroy(gameObject());
      return;
    }
    Apply();
    return;
  }
  age_ += Time::deltaTime();
  if (age_ >= lifetime) {
    Destroy(gameObject());
    return;
  }
  Apply();
}

void FloatingMessage::Apply() {
  float life = lifetime > 0 ? age_ / lifetime : 1.0f;
  // Out-quadratic rise: quick at first, settling as it fades.
  float eased = 1.0f - (1.0f - life) * (1.0f - life);
  transform().SetLocalPosition(start_ + Vector3{0, rise * eased + lift_, 0});
  float pop = popSeconds > 0 ? std::min(age_ / popSeconds, 1.0f) : 1.0f;
  float s = popScale + (1.0f - popScale) * pop;
  transform().SetLocalScale({s, s, 1});
  const float alpha = Alpha();
  for (ui::Graphic* g : gameObject().GetComponentsInChildren<ui::Graphic>()) g->tint.a = alpha;
}

float FloatingMessage::Alpha() const {
  if (dismissing_) return dismissSeconds_ > 0 ? dismissFrom_ * std::clamp(dismissLeft_ / dismissSeconds_, 0.0f, 1.0f) : 0.0f;
  float life = lifetime > 0 ? age_ / lifetime : 1.0f;
  float alpha = life <= fadeFrom ? 1.0f : 1.0f - (life - fadeFrom) / std::max(1e-3f, 1.0f - fadeFrom);
  return std::clamp(alpha, 0.0f, 1.0f);
}

}  // namespace wc
