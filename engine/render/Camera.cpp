#include "engine/render/Camera.h"

#include <cmath>

#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/RenderScene.h"
#include "engine/render/Screen.h"

namespace wc {

Camera* Camera::main() {
  if (!Context::HasInCurrent<Engine>()) return nullptr;
  for (Camera* c : Context::Current().Get<Engine>().FindObjectsOfType<Camera>()) {
    if (c->enabled() && c->gameObject().CompareTag("MainCamera")) return c;
  }
  return nullptr;
}

void Camera::OnEnable() { drawn_ = Context::Current().Get<RenderScene>().Add(*this); }
void Camera::OnDisable() { drawn_.Reset(); }

Vector2 Camera::ScreenSize() const {
  if (targetTexture) return {static_cast<float>(targetTexture->width()), static_cast<float>(targetTexture->height())};
  return Screen::size();
}

float Camera::aspect() const {
  Vector2 s = ScreenSize();
  return s.y > 0 ? s.x / s.y : 1.0f;
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  Vector2 size = ScreenSize();
  Vector3 v = Quaternion::Inverse(transform().rotation()) * (world - transform().position());
  float nx, ny;
  if (orthographic) {
    nx = v.x / (orthographicSize * aspect());
    ny = v.y / orthographicSize;
  } else {
    float t = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    // Points behind the camera mirror through it, as the projection does; z tells the caller.
    float z = std::fabs(v.z) < 1e-6f ? 1e-6f : v.z;
    nx = v.x / (z * t * aspect());
    ny = v.y / (z * t);
  }
  return {(nx + 1) * 0.5f * size.x, (ny + 1) * 0.5f * size.y, v.z};
}

Ray Camera::ScreenPointToRay(Vector2 screen) const {
  Vector2 size = ScreenSize();
  float nx = size.x > 0 ? screen.x / size.x * 2 - 1 : 0;
  float ny = size.y > 0 ? screen.y / size.y * 2 - 1 : 0;
  Quaternion rot = transform().rotation();
  if (orthographic) {
    Vector3 origin = transform().position() + rot * Vector3{nx * orthographicSize * aspect(), ny * orthographicSize, 0};
    return Ray(origin + rot * Vector3{0, 0, nearClipPlane}, rot * Vector3::forward());
  }
  float t = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
  Vector3 dir = rot * Vector3{nx * t * aspect(), ny * t, 1};
  return Ray(transform().position(), dir);
}

Vector3 Camera::ScreenToWorldPoint(Vector3 s) const {
  Vector2 size = ScreenSize();
  float nx = size.x > 0 ? s.x / size.x * 2 - 1 : 0;
  float ny = size.y > 0 ? s.y / size.y * 2 - 1 : 0;
  Vector3 local;
  if (orthographic) {
    local = {nx * orthographicSize * aspect(), ny * orthographicSize, s.z};
  } else {
    float t = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    local = {nx * t * aspect() * s.z, ny * t * s.z, s.z};
  }
  return transform().position() + transform().rotation() * local;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  Matrix4x4 inv = Matrix4x4::TRS(transform().position(), transform().rotation(), Vector3::one()).inverse();
  for (int col = 0; col < 4; ++col) inv.at(2, col) = -inv.at(2, col);
  return inv;
}

Matrix4x4 Camera::projectionMatrix() const {
  float n = std::max(nearClipPlane, 1e-4f);
  float f = std::max(farClipPlane, n + 1e-3f);
  if (orthographic) {
    float h = orthographicSize, w = orthographicSize * aspect();
    return Matrix4x4::Ortho(-w, w, -h, h, n, f);
  }
  return Matrix4x4::Perspective(fieldOfView, aspect(), n, f);
}

void Camera::Fields(FieldTable<Camera>& t) {
  t.Field("orthographic", &Camera::orthographic);
  t.Field("fieldOfView", &Camera::fieldOfView);
  t.Field("orthographicSize", &Camera::orthographicSize);
  t.Field("nearClipPlane", &Camera::nearClipPlane);
  t.Field("farClipPlane", &Camera::farClipPlane);
  t.Field("backgroundColor", &Camera::backgroundColor);
  t.Field("clearFlags", &Camera::clearFlags);
  t.Field("depth", &Camera::depth);
  t.Field("cullingMask", &Camera::cullingMask);
}

}  // namespace wc
