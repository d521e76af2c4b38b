// The bars around the game's view when the window's aspect is beyond the view's: a deep-water gradient in
// the game's own blues, with a soft shadow where it meets the view, so the picture reads as a card laid on
// the sea rather than as a window with its edges unpainted.
#include <algorithm>

#include "engine/render/GlApi.h"
#include "engine/render/RendererImpl.h"

namespace wc {

namespace {

constexpr float kTop[3] = {0.13f, 0.37f, 0.56f};
constexpr float kBottom[3] = {0.035f, 0.11f, 0.2f};
constexpr float kShadowAlpha = 0.45f;
constexpr float kShadowShare = 0.035f;  // of the window's shorter side

}  // namespace

void Renderer::Impl::DrawBars(const ViewRect& view, int fbWidth, int fbHeight) {
  if (fbWidth <= 0 || fbHeight <= 0) return;
  const float w = static_cast<float>(fbWidth), h = static_cast<float>(fbHeight);
  std::vector<SpriteGpuVertex>& v = barVertices;
  v.clear();
  // The water's colour at height y: one gradient over the whole window, so bars on either side match.
  auto water = [&](float x, float y, float a) {
    const float t = std::clamp(y / h, 0.0f, 1.0f);
    v.push_back({x, y, 0, 0, 0, kBottom[0] + (kTop[0] - kBottom[0]) * t, kBottom[1] + (kTop[1] - kBottom[1]) * t,
                 kBottom[2] + (kTop[2] - kBottom[2]) * t, a});
  };
  auto waterRect = [&](float x0, float y0, float x1, float y1) {
    if (x1 <= x0 || y1 <= y0) return;
    water(x0, y0, 1), water(x1, y0, 1), water(x1, y1, 1);
    water(x0, y0, 1), water(x1, y1, 1), water(x0, y1, 1);
  };
  const float vx0 = static_cast<float>(view.x), vy0 = static_cast<float>(view.y);
  const float vx1 = vx0 + static_cast<float>(view.width), vy1 = vy0 + static_cast<float>(view.height);
  waterRect(0, 0, vx0, h);
  waterRect(vx1, 0, w, h);
  waterRect(vx0, 0, vx1, vy0);
  waterRect(vx0, vy1, vx1, h);
  // The shadow the view casts on the bars: dark at the view's edge, gone a short way out.
  const float s = std::max(4.0f, std::min(w, h) * kShadowShare);
  auto shade = [&](float x, float y, float a) { v.push_back({x, y, 0, 0, 0, 0, 0, 0.02f, a}); };
  auto shadow = [&](float x0, float y0, float x1, float y1, float a00, float a10, float a11, float a01) {
    if (x1 <= x0 || y1 <= y0) return;
    shade(x0, y0, a00), shade(x1, y0, a10), shade(x1, y1, a11);
    shade(x0, y0, a00), shade(x1, y1, a11), shade(x0, y1, a01);
  };
  const float a = kShadowAlpha;
  if (vx0 > 0) shadow(std::max(0.0f, vx0 - s), vy0, vx0, vy1, 0, a, a, 0);
  if (vx1 < w) shadow(vx1, vy0, std::min(w, vx1 + s), vy1, a, 0, 0, a);
  if (vy0 > 0) shadow(vx0, std::max(0.0f, vy0 - s), vx1, vy0, 0, 0, a, a);
  if (vy1 < h) shadow(vx0, vy1, vx1, std::min(h, vy1 + s), a, a, 0, 0);
  if (v.empty()) return;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, fbWidth, fbHeight);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  UseProgram(sprite.program);
  Matrix4x4 ortho = Matrix4x4::Ortho(0, w, 0, h, -1, 1);
  glUniformMatrix4fv(sprite.uViewProj, 1, GL_FALSE, ortho.m);
  glActiveTexture(GL_TEXTURE0);
  BindTexture(whiteTexture);
  BindVertexArray(spriteVao);
  UploadSprites(v);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size()));
  ++stats.drawCalls;
  stats.triangles += static_cast<int>(v.size() / 3);
  glDisable(GL_BLEND);
}

}  // namespace wc
