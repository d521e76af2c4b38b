#pragma once
// What the UI hands to the renderer every frame: screen-space quads in pixels, x right, y up, origin at the
// bottom-left corner of the window, in draw order (first drawn first; later quads cover earlier ones).
//
// The renderer draws the list after the 3D scene with depth testing off, straight alpha blending
// (src = SRC_ALPHA, dst = ONE_MINUS_SRC_ALPHA), each vertex colour multiplied by the texture sample
// (no texture: sample as opaque white). Font atlas textures are white RGB with coverage in alpha, so one
// shader serves images and text alike. Fills (horizontal, radial) are already cut into the geometry.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace wc::ui {

// Where a quad's texture comes from.
enum class UiTextureSource : std::uint8_t {
  None,           // untextured: vertex colour only
  Registry,       // CPU pixels in UiTextureRegistry (images, font atlases, decoded video frames)
  RenderTexture,  // a GPU render target the renderer owns, named by the renderer's own id
};

struct UiTextureRef {
  UiTextureSource source = UiTextureSource::None;
  std::uint32_t id = 0;
  bool operator==(const UiTextureRef&) const = default;
};

struct UiVertex {
  Vector2 position;  // pixels
  // 0..1 across the texture; (0,0) is the first stored pixel (row 0, the picture's top-left), v grows down the
  // rows. Registry pixels upload as-is; a render texture means the same: (0,0) is its picture's top-left.
  Vector2 uv;
  Color color;
};

// Four corners counter-clockwise from bottom-left (for a rectangle: BL, BR, TR, TL); draw as triangles
// (0,1,2) and (0,2,3). A triangle is a quad whose last two corners coincide.
struct UiQuad {
  UiVertex v[4];
  UiTextureRef texture;
  std::int32_t scissor = -1;  // index into UiDrawList::scissors, -1 = no clipping
};

// Clip rectangle in pixels, same axes as the quads.
struct UiScissor {
  float x = 0, y = 0, width = 0, height = 0;
};

struct UiDrawList {
  Vector2 screenSize;  // the window size in pixels the list was laid out for
  std::uint64_t frame = 0;
  std::vector<UiQuad> quads;
  std::vector<UiScissor> scissors;

  void Clear() {
    quads.clear();
    scissors.clear();
  }
};

}  // namespace wc::ui
