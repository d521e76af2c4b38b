/*
 * Copies a decoder's planes into tightly packed ones and later turns them into opaque RGBA. Assign
 * sets the picture's size and samples; ConvertToRgba only reads them, pixel for pixel at the
 * picture's own size or through Sample at any other. Both routes end in Store, which does the
 * colour arithmetic in integers.
 */
#include "engine/video/vpx/YuvPicture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace wc {
namespace {

// BT.601 limited range in the fixed point of the encoder tools' own converter (samples scaled by 8, products
// keep their high 16 bits), so a picture converts to the same bytes as in the tools that made the clip.
constexpr int kYCoeff = 9539;    // 255/219 << 13
constexpr int kVToR = 13075;     // 1.402 * 255/224 << 13
constexpr int kUToG = -3209;     // -0.344136 * 255/224 << 13
constexpr int kVToG = -6660;     // -0.714136 * 255/224 << 13
constexpr int kUToB = 16525;     // 1.772 * 255/224 << 13

inline std::uint8_t Clamp(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }
inline int HighProduct(int a, int b) { return (a * b) >> 16; }  // arithmetic shift: rounds toward minus infinity

inline void Store(std::uint8_t* out, int y, int u, int v) {
  // The samples' factor 8 and the coefficients' 2^13 make 2^16, which HighProduct shifts away,
  // leaving plain 0 to 255 units. For y = 235, (235 - 16) * 8 * 9539 >> 16 = 255; y = 0 gives -19,
  // which Clamp lifts to 0 when the chroma is neutral (128).
  const int luma = HighProduct((y << 3) - (16 << 3), kYCoeff);
  const int du = (u << 3) - (128 << 3), dv = (v << 3) - (128 << 3);
  out[0] = Clamp(luma + HighProduct(dv, kVToR));
  out[1] = Clamp(luma + HighProduct(du, kUToG) + HighProduct(dv, kVToG));
  out[2] = Clamp(luma + HighProduct(du, kUToB));
  out[3] = 255;
}

// Bilinear sample of a plane at (x, y) in its own pixels, edges clamped.
inline int Sample(const std::vector<std::uint8_t>& plane, int w, int h, float x, float y) {
  // Clamping before the casts makes truncation equal floor and keeps the indexes inside the plane.
  // Both w and h must be at least 1.
  x = std::clamp(x, 0.0f, static_cast<float>(w - 1));
  y = std::clamp(y, 0.0f, static_cast<float>(h - 1));
  const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
  const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
  const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  const std::uint8_t* r0 = plane.data() + static_cast<std::size_t>(y0) * w;
  const std::uint8_t* r1 = plane.data() + static_cast<std::size_t>(y1) * w;
  const float top = r0[x0] + (r0[x1] - r0[x0]) * fx;
  const float bottom = r1[x0] + (r1[x1] - r1[x0]) * fx;
  return static_cast<int>(std::lround(top + (bottom - top) * fy));
}

}  // namespace

void YuvPicture::Assign(int w, int h, const std::uint8_t* const planes[3], const int strides[3]) {
  width = w;
  height = h;
  // The chroma sizes derive from width and height, so those are set first. A 5-pixel-wide picture
  // has 3 chroma columns.
  const int cw = chromaWidth(), ch = chromaHeight();
  y.resize(static_cast<std::size_t>(w) * h);
  u.resize(static_cast<std::size_t>(cw) * ch);
  v.resize(u.size());
  for (int row = 0; row < h; ++row) {
    // The source advances by its stride but only w bytes are taken, which drops any row padding.
    std::memcpy(y.data() + static_cast<std::size_t>(row) * w, planes[0] + static_cast<std::ptrdiff_t>(row) * strides[0], w);
  }
  for (int row = 0; row < ch; ++row) {
    std::memcpy(u.data() + static_cast<std::size_t>(row) * cw, planes[1] + static_cast<std::ptrdiff_t>(row) * strides[1], cw);
    std::memcpy(v.data() + static_cast<std::size_t>(row) * cw, planes[2] + static_cast<std::ptrdiff_t>(row) * strides[2], cw);
  }
}

void ConvertToRgba(const YuvPicture& p, int width, int height, std::vector<std::uint8_t>& rgba) {
  rgba.resize(static_cast<std::size_t>(width) * height * 4);
  const int cw = p.chromaWidth(), ch = p.chromaHeight();
  std::uint8_t* out = rgba.data();
  if (width == p.width && height == p.height) {
    for (int row = 0; row < height; ++row) {
      const std::uint8_t* ys = p.y.data() + static_cast<std::size_t>(row) * p.width;
      const std::uint8_t* us = p.u.data() + static_cast<std::size_t>(row / 2) * cw;
      const std::uint8_t* vs = p.v.data() + static_cast<std::size_t>(row / 2) * cw;
      // In a 5-pixel row, column 4 takes chroma sample 2, the last of three.
      for (int col = 0; col < width; ++col, out += 4) Store(out, ys[col], us[col / 2], vs[col / 2]);
    }
    return;
  }
  const float sx = static_cast<float>(p.width) / width, sy = static_cast<float>(p.height) / height;
  for (int row = 0; row < height; ++row) {
    // Pixel centres are mapped, not corners. Halving 8 rows to 4 puts row 0 at 0.5, midway between
    // source rows 0 and 1; doubling 4 to 8 puts it at -0.25, which Sample clamps to 0.
    const float srcY = (row + 0.5f) * sy - 0.5f;
    const float chromaY = (row + 0.5f) * sy * 0.5f - 0.5f;
    for (int col = 0; col < width; ++col, out += 4) {
      const float srcX = (col + 0.5f) * sx - 0.5f;
      const float chromaX = (col + 0.5f) * sx * 0.5f - 0.5f;
      Store(out, Sample(p.y, p.width, p.height, srcX, srcY), Sample(p.u, cw, ch, chromaX, chromaY),
            Sample(p.v, cw, ch, chromaX, chromaY));
    }
  }
}

}  // namespace wc
