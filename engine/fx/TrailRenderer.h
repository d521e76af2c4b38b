#pragma once
// A ribbon in world space behind a moving transform: it leaves a point wherever its object has moved far
// enough, each point fading and narrowing over `time` seconds. Clear() drops the points (after the object
// jumps, so no streak is drawn across the jump). Ages on the game clock headless too.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/WorldDrawable.h"
#include "engine/scene_io/FieldTable.h"

namespace wc {

class TrailRenderer final : public WorldDrawable {
 public:
  static constexpr int kMaxPoints = 512;

  float time = 0.4f;  // seconds a point lives
  float startWidth = 0.15f;
  float endWidth = 0.0f;
  Color startColor = Color::white();
  Color endColor{1, 1, 1, 0};
  float minVertexDistance = 0.05f;
  bool emitting = true;
  SpriteBlend blend = SpriteBlend::Alpha;
  std::string texture;

  void OnDrawableEnable() override;
  void LateUpdate() override;

  void Clear();
  // Adds a point at a world position now (as moving there would).
  void AddPosition(Vector3 world);
  int positionCount() const { return static_cast<int>(points_.size()); }
  Vector3 GetPosition(int index) const;
  // Drops points older than `time` and records the object's position; LateUpdate calls it.
  void Advance(float seconds);

  void AppendGeometry(const ViewBasis& view, std::vector<SpriteBatch>& out) const override;

  static void Fields(FieldTable<TrailRenderer>& t);

 private:
  struct Point {
    Vector3 position;
    float born;
  };
  std::vector<Point> points_;
  float clock_ = 0;
};

}  // namespace wc
