/*
 * Records where the object has been as time-stamped points and turns them into a ribbon facing the
 * viewer. LateUpdate drives Advance, which moves the private clock, expires old points and records
 * the current position. AppendGeometry only reads that state, adding the live position as the
 * head. Births are stamped from the same clock, so the points stay sorted oldest first.
 */
#include "engine/fx/TrailRenderer.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace wc {

void TrailRenderer::Fields(FieldTable<TrailRenderer>& t) {
  t.Field("time", &TrailRenderer::time);
  t.Field("startWidth", &TrailRenderer::startWidth);
  t.Field("endWidth", &TrailRenderer::endWidth);
  t.Field("startColor", &TrailRenderer::startColor);
  t.Field("endColor", &TrailRenderer::endColor);
  t.Field("minVertexDistance", &TrailRenderer::minVertexDistance);
  t.Field("emitting", &TrailRenderer::emitting);
  t.Field("blend", &TrailRenderer::blend);
  t.Field("texture", &TrailRenderer::texture);
}

void TrailRenderer::OnDrawableEnable() { Clear(); }

void TrailRenderer::LateUpdate() { Advance(Time::deltaTime()); }

void TrailRenderer::Clear() { points_.clear(); }

void TrailRenderer::AddPosition(Vector3 world) {
  if (static_cast<int>(points_.size()) >= kMaxPoints) points_.erase(points_.begin());
  points_.push_back({world, clock_});
}

Vector3 TrailRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) return {};
  return points_[static_cast<std::size_t>(index)].position;
}

void TrailRenderer::Advance(float seconds) {
  // Zero, negative and non-finite steps leave the clock alone; if it ran backwards, the births
  // would no longer be in order.
  if (seconds > 0 && std::isfinite(seconds)) clock_ += seconds;
  float life = std::max(time, 0.0f);
  // Because births are in order, expired points form a prefix. With time 0.4 and the clock at 1.0,
  // births 0.5, 0.55 and 0.7 lose the first two.
  std::size_t dead = 0;
  while (dead < points_.size() && clock_ - points_[dead].born >= life) ++dead;
  points_.erase(points_.begin(), points_.begin() + static_cast<std::ptrdiff_t>(dead));
  if (!emitting) return;
  Vector3 here = transform().position();
  if (points_.empty() || Vector3::Distance(points_.back().position, here) >= std::max(minVertexDistance, 0.0f)) {
    AddPosition(here);
  }
}

void TrailRenderer::AppendGeometry(const ViewBasis& view, std::vector<SpriteBatch>& out) const {
  // The recorded points, oldest first, then the object itself as the head.
  std::vector<Point> line = points_;
  // The live head closes the gap between the last recorded point and the object, which can be up
  // to minVertexDistance.
  if (emitting) line.push_back({transform().position(), clock_});
  if (line.size() < 2 || time <= 0) return;
  SpriteBatch batch;
  batch.blend = blend;
  batch.texture = texture;
  std::vector<Vector3> left(line.size()), right(line.size());
  std::vector<Color> colors(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    Vector3 prev = line[i > 0 ? i - 1 : i].position, next = line[i + 1 < line.size() ? i + 1 : i].position;
    Vector3 tangent = (next - prev).normalized();
    Vector3 toEye = (view.position - line[i].position).normalized();
    Vector3 side = Vector3::Cross(tangent, toEye).normalized();
    // The cross product vanishes when neighbouring points coincide or the ribbon runs straight at
    // the eye; the view's right axis then keeps it from collapsing.
    if (side.sqrMagnitude() < 1e-6f) side = view.right;
    // 0 at the head, 1 where a point is about to vanish.
    float age = Mathf::Clamp01((clock_ - line[i].born) / time);
    float w = Mathf::LerpUnclamped(startWidth, endWidth, age) * 0.5f;
    left[i] = line[i].position - side * w;
    right[i] = line[i].position + side * w;
    colors[i] = Color::Lerp(startColor, endColor, age);
  }
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    // Spaced by index, not distance: three points give 0, 0.5 and 1 from tail to head. The early
    // return guarantees a non-zero divisor.
    float v0 = static_cast<float>(i) / static_cast<float>(line.size() - 1);
    float v1 = static_cast<float>(i + 1) / static_cast<float>(line.size() - 1);
    SpriteVertex a{left[i], {0.5f, 0.5f}, colors[i]}, b{right[i], {0.5f, 0.5f}, colors[i]};
    SpriteVertex c{right[i + 1], {0.5f, 0.5f}, colors[i + 1]}, d{left[i + 1], {0.5f, 0.5f}, colors[i + 1]};
    if (!texture.empty()) {
      a.uv = {v0, 0};
      b.uv = {v0, 1};
      c.uv = {v1, 1};
      d.uv = {v1, 0};
    }
    batch.vertices.insert(batch.vertices.end(), {a, b, c, a, c, d});
  }
  out.push_back(std::move(batch));
}

}  // namespace wc
