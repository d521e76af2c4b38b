#pragma once
// The compass toward the target fish. Every fixed step it projects the target to the screen; while the
// target is outside the on-screen rectangle between two markers, the compass sits where the line from a
// reference point to the target leaves the rectangle, turned by that line's direction.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/scene_io/FieldTable.h"

namespace wc {

namespace ui {
class Canvas;
class RectTransform;
}  // namespace ui

class TargetMarker : public Behaviour {
 public:
  static void Fields(FieldTable<TargetMarker>& t);


  void Start() override;
  void FixedUpdate() override { CheckTargetExistOnScreen(); }

  void SetTarget(Transform* target) { _target = Ref<Transform>(target); }
  // Shows `texture` (an image below the asset folder) on the compass's inner element, which stays upright.
  // An empty name, or one that does not load, keeps the picture the compass has.
  void SetTargetIcon(const std::string& texture);
  Vector2 GetUIScreenPos(ui::RectTransform& rt) const;
  void CheckTargetExistOnScreen();
  void SetCompass_(Vector2 center, Vector2 sreenPoint);

  // Unsigned angle in degrees, 0 to 180, between +x and p2 - p1; 0 when the points are equal.
  static float GetAim(Vector2 p1, Vector2 p2);
  // Whether segment p1-p2 meets segment p3-p4, ends included; parallel segments never meet.
  static bool LineSegmentsIntersection(Vector2 p1, Vector2 p2, Vector2 p3, Vector2 p4, Vector2& intersection);
  // The first edge of the rectangle (top, left, bottom, right) that segment c-p crosses; false for none.
  static bool EdgePoint(Vector2 lt, Vector2 rb, Vector2 c, Vector2 p, Vector2& hit);
  // Strictly inside the rectangle: a point on the border counts as off screen.
  static bool IsInside(Vector2 lt, Vector2 rb, Vector2 p);

  Vector2 LT() const { return LT_; }
  Vector2 RB() const { return RB_; }

  Ref<ui::Canvas> _canvas;
  Ref<ui::RectTransform> _compass;
  Ref<ui::RectTransform> _compassInner;
  Ref<Transform> _center;
  Ref<ui::Canvas> _compassCanvas;
  Ref<ui::RectTransform> _leftTop;
  Ref<ui::RectTransform> _rightBottom;

 private:
  Vector2 ScreenOf(Vector3 world) const;
  void SetCompassShown(bool shown);

  Ref<ui::RectTransform> _compassCanvasRTf;
  Ref<Transform> _target;
  Vector2 LT_{};
  Vector2 RB_{};
};

}  // namespace wc
