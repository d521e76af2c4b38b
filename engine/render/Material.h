#pragma once
// How a surface is drawn: its colour, an optional texture, vertex colours, the light model and transparency.
#include <array>
#include <string>
#include <utility>

#include "engine/core/Math.h"
#include "engine/scene_io/FieldCodec.h"

namespace wc {

enum class Shading {
  Flat,   // plain diffuse from the directional light over the ambient
  Toon,   // the diffuse term cut into two bands and a rim, the casual cartoon look
  Unlit,  // the colour as is
  Water,  // waves moving in the vertex shader, a depth tint and moving glints; meant to be transparent
};

template <>
struct EnumNames<Shading> {
  static constexpr std::array<std::pair<const char*, Shading>, 4> values{{
      {"Flat", Shading::Flat}, {"Toon", Shading::Toon}, {"Unlit", Shading::Unlit}, {"Water", Shading::Water}}};
};

struct Material {
  Color baseColor = Color::white();
  std::string texture;  // file under assets/textures; empty for none
  bool vertexColors = true;  // multiply by the mesh's vertex colours when it has them
  Shading shading = Shading::Toon;
  bool transparent = false;  // blended after the opaque pass, farthest first
  // Opaque, but drawn after the transparent meshes: a solid thing that stands in front of a glass or water
  // surface in the picture (the player's arm reaching into the tank) is not tinted by a surface that the
  // depth order puts in front of it.
  bool overTransparent = false;
  bool operator==(const Material&) const = default;
};

}  // namespace wc
