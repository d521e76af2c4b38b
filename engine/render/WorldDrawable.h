#pragma once
// Components that draw camera-facing geometry of their own (particles, trails) hand the renderer triangles
// here, after the opaque and transparent meshes.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Registration.h"
#include "engine/scene_io/FieldCodec.h"

namespace wc {

enum class SpriteBlend : std::uint8_t { Alpha, Additive };

template <>
struct EnumNames<SpriteBlend> {
  static constexpr std::array<std::pair<const char*, SpriteBlend>, 2> values{
      {{"Alpha", SpriteBlend::Alpha}, {"Additive", SpriteBlend::Additive}}};
};

struct SpriteVertex {
  Vector3 position;  // world space
  Vector2 uv;        // (0,0) the texture's top-left
  Color color;
};

// Triangles (three vertices each) sharing one texture and blend mode.
struct SpriteBatch {
  SpriteBlend blend = SpriteBlend::Alpha;
  std::string texture;  // under assets/textures; empty for the built-in soft round dot
  std::vector<SpriteVertex> vertices;
  float sortDepth = 0;  // filled by the renderer: distance of the batch from the camera
};

// What a drawable needs of the camera to face it.
struct ViewBasis {
  Vector3 position;
  Vector3 right{1, 0, 0};
  Vector3 up{0, 1, 0};
  Vector3 forward{0, 0, 1};
};

class WorldDrawable : public Behaviour {
 public:
  // Appends this frame's triangles; nothing when there is nothing to show.
  virtual void AppendGeometry(const ViewBasis& view, std::vector<SpriteBatch>& out) const = 0;

  // An enabled drawable is in the renderer's lists. Final, so no subclass can leave it out: subclasses hear of
  // enabling and disabling through the two hooks below.
  void OnEnable() final;
  void OnDisable() final;

 protected:
  virtual void OnDrawableEnable() {}
  virtual void OnDrawableDisable() {}

 private:
  Registration drawn_;
};

}  // namespace wc
