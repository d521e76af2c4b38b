#pragma once
// Ready-made tweens of transforms and UI elements. Each is linked to its target and dies with it.
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"

namespace wc::ui {
class RectTransform;
class Graphic;
class Image;
}  // namespace wc::ui

namespace wc::tween {

// World position.
Tween DOMove(Transform& target, Vector3 end, float duration, bool snapping = false);
Tween DOMoveX(Transform& target, float end, float duration, bool snapping = false);
Tween DOMoveY(Transform& target, float end, float duration, bool snapping = false);
// Position relative to the parent.
Tween DOLocalMove(Transform& target, Vector3 end, float duration, bool snapping = false);
Tween DOScale(Transform& target, Vector3 end, float duration);
Tween DOScale(Transform& target, float end, float duration);

// Anchored position of a UI rectangle.
Tween DOAnchorPos(ui::RectTransform& target, Vector2 end, float duration, bool snapping = false);
Tween DOAnchorPosX(ui::RectTransform& target, float end, float duration, bool snapping = false);
Tween DOAnchorPosY(ui::RectTransform& target, float end, float duration, bool snapping = false);

// Colour of an image, text or other graphic; DOFade changes only alpha.
Tween DOColor(ui::Graphic& target, Color end, float duration);
Tween DOFade(ui::Graphic& target, float endAlpha, float duration);
Tween DOFillAmount(ui::Image& target, float end, float duration);

}  // namespace wc::tween
