#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/ui/UiTextureRegistry.h"

namespace wc::ui {
namespace {

UiVertex VertexAt(const Rect& r, Vector2 p, Color c) {
  float u = r.width > 0 ? (p.x - r.x) / r.width : 0;
  float v = r.height > 0 ? (p.y - r.y) / r.height : 0;
  return {p, {u, 1 - v}, c};
}

// The point where a ray from the centre at `deg` (counter-clockwise from +x) leaves the square [-1,1]^2.
Vector2 SquareEdge(float deg) {
  float rad = deg * Mathf::Deg2Rad;
  float cx = std::cos(rad), cy = std::sin(rad);
  float m = std::max(std::fabs(cx), std::fabs(cy));
  return {cx / m, cy / m};
}

void AppendRadial(UiMesh& mesh, const Rect& r, Color c, UiTextureRef tex, int origin, bool clockwise, float amount) {
  static constexpr float kStart[] = {-90, 0, 90, 180};  // bottom, right, top, left
  float start = kStart[((origin % 4) + 4) % 4];
  float sweep = amount * 360.0f * (clockwise ? -1.0f : 1.0f);
  float end = start + sweep;
  // Boundary points from start to end, with every square corner passed on the way.
  std::vector<float> angles{start};
  for (int k = -8; k <= 8; ++k) {
    float corner = 45.0f + 90.0f * static_cast<float>(k);
    bool inside = clockwise ? (corner < start && corner > end) : (corner > start && corner < end);
    if (inside) angles.push_back(corner);
  }
  if (clockwise) std::sort(angles.begin() + 1, angles.end(), std::greater<float>());
  else std::sort(angles.begin() + 1, angles.end());
  angles.push_back(end);
  auto toRect = [&](Vector2 s) { return Vector2{r.x + (s.x + 1) * 0.5f * r.width, r.y + (s.y + 1) * 0.5f * r.height}; };
  UiVertex centre = VertexAt(r, r.center(), c);
  for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
    UiVertex a = VertexAt(r, toRect(SquareEdge(angles[i])), c);
    UiVertex b = VertexAt(r, toRect(SquareEdge(angles[i + 1])), c);
    // Keep the corners counter-clockwise on screen.
    if (clockwise) mesh.AddTriangle(centre, b, a, tex);
    else mesh.AddTriangle(centre, a, b, tex);
  }
}

}  // namespace

void AppendFilledRect(UiMesh& mesh, const Rect& rect, Color c, UiTextureRef tex, FillMethod method, int origin,
                      bool clockwise, float amount) {
  if (!(amount > 0)) return;  // also NaN
  if (amount >= 1.0f) {
    mesh.AddRect(rect, c, tex);
    return;
  }
  switch (method) {
    case FillMethod::Horizontal: {
      float w = rect.width * amount;
      Rect part = origin == 1 ? Rect{rect.xMax() - w, rect.y, w, rect.height} : Rect{rect.x, rect.y, w, rect.height};
      float u0 = rect.width > 0 ? (part.x - rect.x) / rect.width : 0;
      mesh.AddRect(part, c, tex, {u0, 0, amount, 1});
      break;
    }
    case FillMethod::Vertical: {
      float h = rect.height * amount;
      Rect part = origin == 1 ? Rect{rect.x, rect.yMax() - h, rect.width, h} : Rect{rect.x, rect.y, rect.width, h};
      // Stored rows run top-down, so the bottom part of the picture is the end of the v range.
      float vTop = 1 - (rect.height > 0 ? (part.yMax() - rect.y) / rect.height : 0);
      mesh.AddRect(part, c, tex, {0, vTop, 1, amount});
      break;
    }
    case FillMethod::Radial360:
      AppendRadial(mesh, rect, c, tex, origin, clockwise, amount);
      break;
  }
}

void Image::Fields(FieldTable<Image>& t) {
  GraphicFields(t);
  t.Field("type", &Image::type);
  t.Field("fillMethod", &Image::fillMethod);
  t.Field("fillOrigin", &Image::fillOrigin);
  t.Field("fillClockwise", &Image::fillClockwise);
  t.Setter<float>("fillAmount", [](Image& i, float v) { i.SetFillAmount(v); });
  t.Setter<std::string>("texture", [](Image& i, std::string path) {
    if (!path.empty() && !i.SetTexturePath(path)) throw FieldError("cannot load image \"" + path + "\"");
  });
}

void Image::SetFillAmount(float v) { fillAmount_ = std::isnan(v) ? 0.0f : Mathf::Clamp01(v); }

Image::~Image() { ReleaseAsset(); }

void Image::SetTexture(UiTextureRef t) {
  if (!(t.source == UiTextureSource::Registry && t.id == asset_)) ReleaseAsset();
  texture_ = t;
}

bool Image::SetTexturePath(const std::string& assetPath) {
  std::uint32_t id = Context::Current().Get<UiTextureRegistry>().LoadAsset(assetPath);
  if (!id) return false;
  ReleaseAsset();  // after the load, so the same path again is not read twice
  texturePath_ = assetPath;
  asset_ = id;
  texture_ = UiTextureRef{UiTextureSource::Registry, id};
  return true;
}

void Image::ReleaseAsset() {
  if (!asset_) return;
  // A program's context may be gone before its last images (teardown).
  if (auto* registry = Context::FindInCurrent<UiTextureRegistry>()) registry->ReleaseAsset(asset_);
  asset_ = 0;
}

void Image::Populate(UiMesh& mesh, const Rect& rect, float /*pixelsPerUnit*/) {
  Color c = drawColor();
  if (type == ImageType::Filled) AppendFilledRect(mesh, rect, c, texture_, fillMethod, fillOrigin, fillClockwise, fillAmount_);
  else mesh.AddRect(rect, c, texture_);
}

void RawImage::Fields(FieldTable<RawImage>& t) {
  GraphicFields(t);
  t.Setter<std::vector<float>>("uvRect", [](RawImage& i, std::vector<float> v) {
    if (v.size() != 4) throw FieldError("expected [x, y, width, height]");
    i.uvRect = {v[0], v[1], v[2], v[3]};
  });
}

void RawImage::Populate(UiMesh& mesh, const Rect& rect, float /*pixelsPerUnit*/) {
  // uvRect counts from the picture's bottom; the draw list's v counts from its top row.
  Rect uv{uvRect.x, 1 - uvRect.yMax(), uvRect.width, uvRect.height};
  mesh.AddRect(rect, drawColor(), texture_, uv);
}

}  // namespace wc::ui
