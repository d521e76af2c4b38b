/*
 * Sizes and places the root rectangle of a UI tree for the current screen. PlaceRoot takes the
 * scale from scaleFactor, which asks a CanvasScaler on the same object if there is one, then sets
 * the rectangle and, in the screen-space modes, the transform. A canvas is known to the UiSystem
 * from Awake until OnDestroy.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentCast.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace wc::ui {

void Canvas::Fields(FieldTable<Canvas>& t) {
  t.Field("renderMode", &Canvas::renderMode);
  t.Field("worldCamera", &Canvas::worldCamera);
  t.Field("planeDistance", &Canvas::planeDistance);
  t.Field("sortingOrder", &Canvas::sortingOrder);
}

void Canvas::Awake() {
  // Called for its side effect: the rectangle exists before the system learns of the canvas.
  rectTransform();
  Context::Current().Get<UiSystem>().RegisterCanvas(*this);
}

void Canvas::OnDestroy() { Context::Current().Get<UiSystem>().UnregisterCanvas(*this); }

const ScreenProjector* Canvas::camera() const {
  // A projector handed in by code wins over worldCamera.
  if (projector_) return projector_;
  GameObject* go = worldCamera.Get();
  if (!go) return nullptr;
  for (auto& c : go->components()) {
    if (auto* p = ComponentCast<const ScreenProjector>(c.get())) return p;
  }
  return nullptr;
}

bool Canvas::IsOverlay() const {
  return renderMode == RenderMode::ScreenSpaceOverlay || camera() == nullptr;
}

bool Canvas::isRootCanvas() const {
  // The walk begins at the parent, so the canvas does not count itself.
  for (Transform* t = transform().parent(); t; t = t->parent()) {
    if (t->gameObject().GetComponent<Canvas>()) return false;
  }
  return true;
}

RectTransform& Canvas::rectTransform() {
  if (auto* rt = gameObject().GetComponent<RectTransform>()) return *rt;
  return *gameObject().AddComponent<RectTransform>();
}

float Canvas::scaleFactor() const {
  Vector2 screen = Context::Current().Get<UiSystem>().ScreenSize();
  if (auto* scaler = gameObject().GetComponent<CanvasScaler>()) return scaler->ComputeScale(screen);
  return 1.0f;
}

void Canvas::PlaceRoot() {
  RectTransform& rt = rectTransform();
  if (!isRootCanvas()) {
    rt.LayoutChain();
    return;
  }
  Transform& t = transform();
  if (renderMode == RenderMode::WorldSpace) {
    // Sized and placed by the scene.
    rt.drivenByCanvas_ = true;
    rt.LayoutIn(Rect{});
    return;
  }
  Vector2 screen = Context::Current().Get<UiSystem>().ScreenSize();
  float s = scaleFactor();
  rt.drivenByCanvas_ = true;
  rt.anchorMin_ = rt.anchorMax_ = {0, 0};
  rt.pivot_ = {0.5f, 0.5f};
  // Size times scale covers the screen: at 540 x 960 pixels and s = 0.5 the rectangle is 1080 x
  // 1920 units.
  rt.sizeDelta_ = {screen.x / s, screen.y / s};
  rt.anchoredPosition_ = {};

  Vector3 position{screen.x * 0.5f, screen.y * 0.5f, 0};
  Quaternion rotation = Quaternion::identity();
  Vector3 scale{s, s, s};
  if (const ScreenProjector* cam = IsOverlay() ? nullptr : camera()) {
    // The plane `planeDistance` in front of the camera (its depth, as WorldToScreenPoint measures it), facing
    // it; the corner rays give its extent, so any lens the projector has is honoured, an off-centre one too.
    auto onPlane = [&](Vector2 sp) {
      Ray r = cam->ScreenPointToRay(sp);
      float z0 = cam->WorldToScreenPoint(r.origin).z, z1 = cam->WorldToScreenPoint(r.GetPoint(1)).z;
      // Depth grows evenly along the ray, so this solves z0 + d * (z1 - z0) = planeDistance. With
      // depths 0.5 and 1.5 and a plane at 100, d is 99.5. If the depth hardly changes, the
      // division is avoided and planeDistance serves as the length.
      float d = std::fabs(z1 - z0) > 1e-6f ? (planeDistance - z0) / (z1 - z0) : planeDistance;
      return r.GetPoint(d);
    };
    Vector3 p00 = onPlane({0, 0}), p10 = onPlane({screen.x, 0}), p01 = onPlane({0, screen.y});
    Vector3 right = p10 - p00, up = p01 - p00;
    float unitsPerPixel = screen.x > 0 ? right.magnitude() / screen.x : 1.0f;
    // The midpoint of two opposite corners is the centre of the view on that plane.
    position = (p10 + p01) * 0.5f;
    rotation = Quaternion::LookRotation(Vector3::Cross(right, up).normalized(), up.normalized());
    // World units per canvas unit: a plane 108 units wide on 1080 pixels gives 0.1 per pixel, and
    // with s = 0.5 k is 0.05. The rectangle is then 2160 units wide, and 2160 * 0.05 is 108 again.
    float k = unitsPerPixel * s;
    scale = {k, k, k};
  }
  if (!(t.position() == position)) t.SetPosition(position);
  if (!(t.rotation() == rotation)) t.SetRotation(rotation);
  if (!(t.localScale() == scale)) t.SetLocalScale(scale);
  rt.LayoutIn(Rect{});
}

void CanvasScaler::Fields(FieldTable<CanvasScaler>& t) {
  t.Field("uiScaleMode", &CanvasScaler::uiScaleMode);
  t.Field("referenceResolution", &CanvasScaler::referenceResolution);
  t.Field("screenMatchMode", &CanvasScaler::screenMatchMode);
  t.Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
  t.Field("scaleFactor", &CanvasScaler::scaleFactor);
}

float CanvasScaler::ComputeScale(Vector2 screen) const {
  // PlaceRoot divides by the result, so a zero or negative factor becomes 1.
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
  // Keeps zero and negative sizes out of the divisions and logarithms below.
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
  float logW = std::log2(screen.x / referenceResolution.x);
  float logH = std::log2(screen.y / referenceResolution.y);
  if (screenMatchMode == ScreenMatchMode::Shrink) return std::exp2(std::min(logW, logH));
  if (screenMatchMode == ScreenMatchMode::Expand) return std::exp2(std::max(logW, logH));
  float m = Mathf::Clamp01(matchWidthOrHeight);
  // Mixing logarithms makes doubling and halving cancel out. For a 1080 x 1920 reference on a 2160
  // x 1920 screen, logW is 1 and logH is 0, so a match of 0.5 gives about 1.41; Shrink would give
  // 1 and Expand 2.
  return std::exp2(logW + (logH - logW) * m);
}

}  // namespace wc::ui
