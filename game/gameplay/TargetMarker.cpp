#include "game/gameplay/TargetMarker.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace wc {

void TargetMarker::Fields(FieldTable<TargetMarker>& t) {
    t.Field("_canvas", &TargetMarker::_canvas);
    t.Field("_compass", &TargetMarker::_compass);
    t.Field("_compassInner", &TargetMarker::_compassInner);
    t.Field("_center", &TargetMarker::_center);
    t.Field("_compassCanvas", &TargetMarker::_compassCanvas);
    t.Field("_leftTop", &TargetMarker::_leftTop);
    t.Field("_rightBottom", &TargetMarker::_rightBottom);
  }

void TargetMarker::Start() {
  if (ui::Canvas* canvas = _compassCanvas.Get()) _compassCanvasRTf = Ref<ui::RectTransform>(canvas->rectTransform());
  if (_leftTop) {
    _leftTop->LayoutChain();
    LT_ = GetUIScreenPos(*_leftTop);
  }
  if (_rightBottom) {
    _rightBottom->LayoutChain();
    RB_ = GetUIScreenPos(*_rightBottom);
  }
  if (!_leftTop || !_rightBottom) Log::Error("TargetMarker on '" + gameObject().name + "' needs both rectangle markers");
}

void TargetMarker::SetTargetIcon(const std::string& texture) {
  if (texture.empty()) return;
  ui::Image* image = _compassInner ? _compassInner->gameObject().GetComponent<ui::Image>() : nullptr;
  if (!image) {
    Log::Warning("TargetMarker on '" + gameObject().name + "' has no image on its compass to show \"" + texture + "\"");
    return;
  }
  if (image->SetTexturePath(texture)) return;
  Log::Warning("TargetMarker on '" + gameObject().name + "': cannot load \"" + texture + "\"; the compass keeps \"" +
               image->texturePath() + "\"");
}

Vector2 TargetMarker::ScreenOf(Vector3 world) const {
  const ScreenProjector* camera = _canvas ? _canvas->camera() : nullptr;
  return ui::RectTransformUtility::WorldToScreenPoint(camera, world);
}

Vector2 TargetMarker::GetUIScreenPos(ui::RectTransform& rt) const { return ScreenOf(rt.transform().position()); }

void TargetMarker::SetCompassShown(bool shown) {
  if (ui::RectTransform* compass = _compass.Get()) {
    if (compass->gameObject().activeSelf() != shown) compass->gameObject().SetActive(shown);
  }
}

bool TargetMarker::IsInside(Vector2 lt, Vector2 rb, Vector2 p) {
  return lt.x < p.x && p.x < rb.x && rb.y < p.y && p.y < lt.y;
}

bool TargetMarker::EdgePoint(Vector2 lt, Vector2 rb, Vector2 c, Vector2 p, Vector2& hit) {
  const Vector2 edges[4][2] = {
      {{lt.x, lt.y}, {rb.x, lt.y}},  // top
      {{lt.x, lt.y}, {lt.x, rb.y}},  // left
      {{lt.x, rb.y}, {rb.x, rb.y}},  // bottom
      {{rb.x, lt.y}, {rb.x, rb.y}},  // right
  };
  for (const auto& edge : edges) {
    if (LineSegmentsIntersection(edge[0], edge[1], c, p, hit)) return true;
  }
  return false;
}

void TargetMarker::CheckTargetExistOnScreen() {
  Transform* target = _target.Get();
  if (!target || !_center) {
    SetCompassShown(false);
    return;
  }
  Vector2 c = ScreenOf(_center->position());
  Vector2 p = ScreenOf(target->position());
  if (IsInside(LT_, RB_, p)) {
    SetCompassShown(false);
    return;
  }
  SetCompassShown(true);
  Vector2 hit;
  if (EdgePoint(LT_, RB_, c, p, hit)) SetCompass_(c, hit);
}

bool TargetMarker::LineSegmentsIntersection(Vector2 p1, Vector2 p2, Vector2 p3, Vector2 p4, Vector2& intersection) {
  intersection = Vector2::zero();
  Vector2 d = p2 - p1;
  Vector2 e = p4 - p3;
  float den = d.x * e.y - d.y * e.x;
  if (den == 0.0f) return false;
  float u = (d.y * (p3.x - p1.x) - d.x * (p3.y - p1.y)) / den;
  if (u > 1.0f || u < 0.0f) return false;
  float t = ((p3.x - p1.x) * e.y - (p3.y - p1.y) * e.x) / den;
  if (t < 0.0f || t > 1.0f) return false;
  intersection = p1 + d * t;
  return true;
}

float TargetMarker::GetAim(Vector2 p1, Vector2 p2) { return Vector2::Angle({1, 0}, p2 - p1); }

void TargetMarker::SetCompass_(Vector2 center, Vector2 sreenPoint) {
  ui::RectTransform* area = _compassCanvasRTf.Get();
  ui::RectTransform* compass = _compass.Get();
  if (!area || !compass) return;
  const ScreenProjector* camera = _canvas ? _canvas->camera() : nullptr;
  Vector2 q{0, 0};
  ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(*area, sreenPoint, camera, q);
  compass->transform().SetLocalPosition({q.x, q.y, 0});
  Vector2 k{0, 0};
  ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(*area, center, camera, k);
  float a = GetAim(q, k);
  compass->transform().SetLocalEulerAngles({0, 0, a});
  if (ui::RectTransform* inner = _compassInner.Get()) inner->transform().SetLocalEulerAngles({0, 0, -a});
}

}  // namespace wc
