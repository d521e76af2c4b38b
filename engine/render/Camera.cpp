/*
 * Turns a camera's settings and transform into matrices, screen points and rays. VerticalLens is
 * the shared core: it combines fieldOfView or orthographicSize with the aspect and
 * referenceAspect, and the projection, the point conversions and the rays are built on its result,
 * so what is drawn and what is picked agree. The aspect comes from ScreenSize, which reads the
 * target texture or the screen on each call, so nothing here needs refreshing after a resize.
 */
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

namespace {
// How much taller than its fieldOfView a view of `aspect` must be to keep the width a `reference` view has.
float Widening(float aspect, float reference) {
  // A 16:9 reference seen at 4:3 gives 1.778 / 1.333 = 1.333, a third taller. Zero or negative
  // aspects give 1, so nothing is divided by zero.
  return reference > 0 && aspect > 0 && aspect < reference ? reference / aspect : 1.0f;
}
}  // namespace

Camera::Lens Camera::VerticalLens() const {
  float k = Widening(aspect(), referenceAspect);
  // The tangent is scaled, not the angle: the width is proportional to the tangent. With
  // orthographicSize 5, reference aspect 2, aspect 1 and anchor 0, half becomes 10 and centre 5,
  // so the view spans -5 to 15 and keeps its bottom at -5.
  float reference = orthographic ? orthographicSize : std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
  float half = reference * k;
  // Keeping the bottom edge (anchor 0) moves the centre up by the growth, keeping the top moves it down.
  float centre = (1.0f - 2.0f * Mathf::Clamp01(verticalAnchor)) * (half - reference);
  return {half, centre};
}

float Camera::effectiveFieldOfView() const {
  if (orthographic) return fieldOfView;
  return 2.0f * std::atan(VerticalLens().halfHeight) * Mathf::Rad2Deg;
}

float Camera::effectiveOrthographicSize() const { return orthographic ? VerticalLens().halfHeight : orthographicSize; }

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  Vector2 size = ScreenSize();
  Vector3 v = Quaternion::Inverse(transform().rotation()) * (world - transform().position());
  Lens lens = VerticalLens();
  float nx, ny;
  if (orthographic) {
    nx = v.x / (lens.halfHeight * aspect());
    ny = (v.y - lens.centre) / lens.halfHeight;
  } else {
    // Points behind the camera mirror through it, as the projection does; z tells the caller.
    float z = std::fabs(v.z) < 1e-6f ? 1e-6f : v.z;
    nx = v.x / (z * lens.halfHeight * aspect());
    ny = (v.y / z - lens.centre) / lens.halfHeight;
  }
  // Maps -1..1 to 0..size in pixels; z is the unclamped depth, negative behind the camera.
  return {(nx + 1) * 0.5f * size.x, (ny + 1) * 0.5f * size.y, v.z};
}

Ray Camera::ScreenPointToRay(Vector2 screen) const {
  Vector2 size = ScreenSize();
  float nx = size.x > 0 ? screen.x / size.x * 2 - 1 : 0;
  float ny = size.y > 0 ? screen.y / size.y * 2 - 1 : 0;
  Quaternion rot = transform().rotation();
  Lens lens = VerticalLens();
  float x = nx * lens.halfHeight * aspect(), y = ny * lens.halfHeight + lens.centre;
  if (orthographic) {
    Vector3 origin = transform().position() + rot * Vector3{x, y, 0};
    // Parallel rays start on the near plane, each at its own spot; a perspective ray starts at the
    // camera itself.
    return Ray(origin + rot * Vector3{0, 0, nearClipPlane}, rot * Vector3::forward());
  }
  return Ray(transform().position(), rot * Vector3{x, y, 1});
}

Vector3 Camera::ScreenToWorldPoint(Vector3 s) const {
  Vector2 size = ScreenSize();
  float nx = size.x > 0 ? s.x / size.x * 2 - 1 : 0;
  float ny = size.y > 0 ? s.y / size.y * 2 - 1 : 0;
  Lens lens = VerticalLens();
  float x = nx * lens.halfHeight * aspect(), y = ny * lens.halfHeight + lens.centre;
  // For perspective x and y are tangents, so they grow with s.z, which is depth along the forward
  // axis, not length along the ray.
  Vector3 local = orthographic ? Vector3{x, y, s.z} : Vector3{x * s.z, y * s.z, s.z};
  return transform().position() + transform().rotation() * local;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  Matrix4x4 inv = Matrix4x4::TRS(transform().position(), transform().rotation(), Vector3::one()).inverse();
  // Negating the z row turns the camera's forward +z into the -z that OpenGL's eye space looks
  // along.
  for (int col = 0; col < 4; ++col) inv.at(2, col) = -inv.at(2, col);
  return inv;
}

Matrix4x4 Camera::projectionMatrix() const {
  // A near plane at 0 would ruin the perspective depth range, and near equal to far would divide
  // by zero.
  float n = std::max(nearClipPlane, 1e-4f);
  float f = std::max(farClipPlane, n + 1e-3f);
  Lens lens = VerticalLens();
  if (orthographic) {
    float h = lens.halfHeight, w = h * aspect();
    return Matrix4x4::Ortho(-w, w, lens.centre - h, lens.centre + h, n, f);
  }
  Matrix4x4 m = Matrix4x4::Perspective(2.0f * std::atan(lens.halfHeight) * Mathf::Rad2Deg, aspect(), n, f);
  // An off-centre view: the optical axis sits `centre` (a tangent) below the picture's middle.
  m.at(1, 2) = lens.centre / lens.halfHeight;
  return m;
}

void Camera::Fields(FieldTable<Camera>& t) {
  t.Field("orthographic", &Camera::orthographic);
  t.Field("fieldOfView", &Camera::fieldOfView);
  t.Field("orthographicSize", &Camera::orthographicSize);
  t.Field("referenceAspect", &Camera::referenceAspect);
  t.Field("verticalAnchor", &Camera::verticalAnchor);
  t.Field("nearClipPlane", &Camera::nearClipPlane);
  t.Field("farClipPlane", &Camera::farClipPlane);
  t.Field("backgroundColor", &Camera::backgroundColor);
  t.Field("clearFlags", &Camera::clearFlags);
  t.Field("depth", &Camera::depth);
  t.Field("cullingMask", &Camera::cullingMask);
}

}  // namespace wc
