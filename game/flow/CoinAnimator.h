#pragma once
// Flies a handful of coin images from a point of the 3D world to a target on a canvas (the coin counter):
// each coin first scatters around the start point, then flies to the target, one a little after another.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/rx/Subject.h"
#include "engine/scene_io/FieldTable.h"
#include "engine/scene_io/TemplateRef.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace wc {

class CoinAnimator : public Behaviour {
 public:
  static constexpr float SCATTER = 60.0f;

  static void Fields(FieldTable<CoinAnimator>& t) {
    t.Field("_canvas", &CoinAnimator::_canvas);
    t.Field("CoinImage", &CoinAnimator::CoinImage);
    t.Field("Target", &CoinAnimator::Target);
    t.Field("Curve", &CoinAnimator::Curve);
    t.Field("CoinCount", &CoinAnimator::CoinCount);
    t.Field("firstDuration", &CoinAnimator::firstDuration);
    t.Field("coinDuration", &CoinAnimator::coinDuration);
    t.Field("coinDelay", &CoinAnimator::coinDelay);
  }

  void Start() override;

  // Starts one flight from the world position of `startTf`. Several flights may run at once; each removes
  // only its own coins.
  void PlayAnimation(Transform& startTf);
  // The same from a point of an overlay canvas (screen pixels), such as a button the coins come out of.
  void PlayAnimationFromScreen(Vector2 screenPoint);
  // The point on the canvas that shows `worldPos`: screen pixels for an overlay canvas, the canvas
  // rectangle's local coordinates otherwise.
  Vector2 WorldToScreenPos(Vector3 worldPos);

  // Emits when the last coin of a flight has arrived.
  rx::Observable<rx::Unit> OnAnimEnd() const { return _animEndSbj.AsObservable(); }
  // Emits when any coin has arrived.
  rx::Observable<rx::Unit> OnOneAnimEnd() const { return _oneAnimEndSbj.AsObservable(); }

  Ref<ui::Canvas> _canvas;
  TemplateRef CoinImage;
  Ref<ui::RectTransform> Target;
  // Keyframes (time, value) kept for scene files; the flight uses its fixed easings.
  std::vector<Vector2> Curve;
  int CoinCount = 4;
  float firstDuration = 0.5f;
  float coinDuration = 0.5f;
  float coinDelay = 0.05f;

 private:
  // Largest flight a scene may ask for; a bigger count is clamped so a typo cannot flood the canvas.
  static constexpr int MAX_COINS = 100;

  // `p` is where the coins scatter from in the canvas's move space, `start` where they appear.
  void PlayFrom(Vector3 p, Vector3 start);

  rx::Subject<rx::Unit> _animEndSbj;
  rx::Subject<rx::Unit> _oneAnimEndSbj;
  Ref<ui::RectTransform> _canvasRtr;
};

}  // namespace wc
