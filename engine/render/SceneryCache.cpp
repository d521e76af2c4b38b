// The still scenery: a screen camera's opaque draws that come out the same frame after frame (the backdrop, the
// walls, the counter) are drawn once into a picture with its depth, and each pass starts from a copy of it
// instead of a clear; only what moved is drawn over it, tested against the copied depth as against the draws
// it stands for. The copy is exact (colour and depth as drawn), so the frame is the one the full pass draws; only
// a moving surface at exactly the depth of a kept one now always wins that tie (drawn after it, depth test LEQUAL).
#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/GlApi.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RendererImpl.h"

namespace wc {
namespace {

// Frames in a row a draw (and the camera) must stay unchanged before the picture is made with it: something
// that moves now and then should not cost a new picture each time it stops.
constexpr int kStillFrames = 2;
// The kept draws must cover this much of the view, counted as the sum of their screen boxes, before a copy of
// the whole view pays: on llvmpipe the colour copy costs about half of shading the view once with the toon look.
constexpr float kWorthCopying = 0.5f;

bool SameMatrix(const Matrix4x4& a, const Matrix4x4& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }

bool SamePass(const PassKey& a, const PassKey& b) {
  return SameMatrix(a.viewProj, b.viewProj) && a.cameraPosition == b.cameraPosition && a.toLight == b.toLight &&
         a.lightColor == b.lightColor && a.ambient == b.ambient && a.background == b.background &&
         a.width == b.width && a.height == b.height;
}

bool SameLook(const StillDraw& a, const StillDraw& b) {
  return a.mesh == b.mesh && a.meshVersion == b.meshVersion && a.texture == b.texture && a.shading == b.shading &&
         a.vertexColors == b.vertexColors && a.baseColor == b.baseColor && SameMatrix(a.model, b.model);
}

bool ByRenderer(const StillDraw& a, const StillDraw& b) { return a.renderer < b.renderer; }

const StillDraw* FindDraw(const std::vector<StillDraw>& sorted, const MeshRenderer* r) {
  StillDraw probe;
  probe.renderer = r;
  auto it = std::lower_bound(sorted.begin(), sorted.end(), probe, ByRenderer);
  return it != sorted.end() && it->renderer == r ? &*it : nullptr;
}

// The share of the view that a box of mesh space covers on screen (0..1); a box reaching behind the eye
// counts as the whole view.
float ViewShare(const Matrix4x4& viewProj, const Matrix4x4& model, const Bounds& box) {
  const Matrix4x4 mvp = viewProj * model;
  const Vector3 lo = box.min(), hi = box.max();
  float x0 = 1, y0 = 1, x1 = -1, y1 = -1;
  for (int corner = 0; corner < 8; ++corner) {
    Vector4 c = mvp * Vector4{corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z, 1};
    if (c.w <= 1e-6f) return 1;
    x0 = std::min(x0, c.x / c.w);
    x1 = std::max(x1, c.x / c.w);
    y0 = std::min(y0, c.y / c.w);
    y1 = std::max(y1, c.y / c.w);
  }
  x0 = std::max(x0, -1.0f), y0 = std::max(y0, -1.0f), x1 = std::min(x1, 1.0f), y1 = std::min(y1, 1.0f);
  return x1 > x0 && y1 > y0 ? (x1 - x0) * (y1 - y0) / 4 : 0;
}

// The depth format of the screen's own buffer: a depth copy needs the same on both sides. 0 when unknown.
// (An X11 window on llvmpipe has a 32-bit normalised one, a format only desktop OpenGL has.)
GLenum ScreenDepthFormat(bool desktop) {
  GLint depthBits = 0, stencilBits = 0, type = 0;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE,
                                        &stencilBits);
  if (depthBits > 0) {
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE, &type);
  }
  const bool stencil = stencilBits > 0;
  if (depthBits == 16 && !stencil) return GL_DEPTH_COMPONENT16;
  if (depthBits == 24) return stencil ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT24;
  if (depthBits == 32 && type == GL_FLOAT) return stencil ? GL_DEPTH32F_STENCIL8 : GL_DEPTH_COMPONENT32F;
#ifndef __EMSCRIPTEN__
  if (depthBits == 32 && !stencil && desktop) return GL_DEPTH_COMPONENT32;
#endif
  return 0;
}

}  // namespace

void Renderer::Impl::ForgetStillScenery() {
  SceneryCache& s = scenery;
  if (s.fbo) glDeleteFramebuffers(1, &s.fbo);
  if (s.colour) glDeleteRenderbuffers(1, &s.colour);
  if (s.depth) glDeleteRenderbuffers(1, &s.depth);
  s.fbo = s.colour = s.depth = 0;
  s.width = s.height = 0;
  s.holds = false;
}

bool Renderer::Impl::CopyStillScenery(const Camera& cam, Color background, int w, int h) {
  SceneryCache& s = scenery;
  if (s.refused || w <= 0 || h <= 0) return false;
  const PassKey key{pass.viewProj, pass.cameraPosition, pass.toLight, pass.lightColor, pass.ambient, background, w, h};
  if (s.camera != &cam) {
    s.camera = &cam;
    s.seen.clear();
    s.passStillFrames = 0;
    s.holds = false;
  } else {
    s.passStillFrames = SamePass(key, s.pass) ? s.passStillFrames + 1 : 0;
  }
  s.pass = key;

  // This frame's opaque draws, each with how long it has looked the same.
  s.seeing.clear();
  for (const DrawItem& item : opaque) {
    const MeshRenderer& r = *item.renderer;
    const Mesh& mesh = *r.mesh();
    StillDraw d;
    d.renderer = &r;
    d.model = item.model;
    d.baseColor = r.material.baseColor;
    d.texture = FileTexture(r.material.texture);
    d.shading = static_cast<int>(r.material.shading);
    d.vertexColors = r.material.vertexColors && !mesh.colors.empty();
    d.mesh = mesh.id();
    d.meshVersion = mesh.version();
    const StillDraw* before = FindDraw(s.seen, &r);
    d.stillFrames = before && SameLook(*before, d) ? before->stillFrames + 1 : 0;
    s.seeing.push_back(d);
  }
  std::sort(s.seeing.begin(), s.seeing.end(), ByRenderer);
  std::swap(s.seen, s.seeing);

  // The picture stands while the pass and every draw in it are as they were when it was made.
  bool holds = s.holds && SamePass(key, s.heldPass);
  for (std::size_t i = 0; holds && i < s.held.size(); ++i) {
    const StillDraw* now = FindDraw(s.seen, s.held[i].renderer);
    holds = now && SameLook(*now, s.held[i]);
  }
  if (!holds) {
    s.holds = false;
    if (s.passStillFrames < kStillFrames) return false;
    s.held.clear();
    float share = 0;
    for (const StillDraw& d : s.seen) {
      // The water moves with time whatever its transform does.
      if (d.stillFrames < kStillFrames || d.shading == static_cast<int>(Shading::Water)) continue;
      auto g = meshes.find(d.mesh);
      if (g == meshes.end()) continue;
      share += ViewShare(pass.viewProj, d.model, g->second.bounds);
      s.held.push_back(d);
    }
    if (s.held.empty() || share < kWorthCopying) {
      s.held.clear();
      return false;
    }
    if (s.width != w || s.height != h || !s.fbo) {
      ForgetStillScenery();
      const GLenum depthFormat = ScreenDepthFormat(!gles);
      if (depthFormat == 0) {
        s.refused = true;
        Log::Warning("The screen's depth buffer cannot be copied into; every frame draws its whole scene");
        return false;
      }
      glGenFramebuffers(1, &s.fbo);
      glGenRenderbuffers(1, &s.colour);
      glGenRenderbuffers(1, &s.depth);
      glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
      glBindRenderbuffer(GL_RENDERBUFFER, s.colour);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s.colour);
      glBindRenderbuffer(GL_RENDERBUFFER, s.depth);
      glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, w, h);
      const bool withStencil = depthFormat == GL_DEPTH24_STENCIL8 || depthFormat == GL_DEPTH32F_STENCIL8;
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, withStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                GL_RENDERBUFFER, s.depth);
      glBindRenderbuffer(GL_RENDERBUFFER, 0);
      if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        ForgetStillScenery();
        s.refused = true;
        Log::Warning("No picture for the still scenery on this GPU; every frame draws its whole scene");
        return false;
      }
      s.width = w;
      s.height = h;
    }
    // Drawn as the full pass draws them, in its order, onto the camera's clear; upside down, top row first as
    // the screen's own rows lie, so that the copy back (which turns it over) is a plain copy of rows for a
    // driver that keeps the screen that way.
    glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, w, h);
    glClearColor(background.r, background.g, background.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const Matrix4x4 upright = pass.viewProj;
    for (int c = 0; c < 4; ++c) pass.viewProj.at(1, c) = -pass.viewProj.at(1, c);
    ++cameraPass;
    glFrontFace(GL_CCW);
    for (const DrawItem& item : opaque) {
      if (FindDraw(s.held, item.renderer)) DrawMesh(item);
    }
    glFrontFace(GL_CW);
    pass.viewProj = upright;
    ++cameraPass;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ScreenViewport(w, h, true);
    s.holds = true;
    s.heldPass = key;
  }

  const bool check = !s.checked;
  if (check) {
    while (glGetError() != GL_NO_ERROR) {
    }
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // Depth, then colour, each on its own: together a driver may draw them through a shader that writes depth.
  // Depth first: a driver that copies it as rows waits for nothing the colour copy has queued.
  glBlitFramebuffer(0, h, w, 0, viewX, viewY, viewX + w, viewY + h, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  glBlitFramebuffer(0, h, w, 0, viewX, viewY, viewX + w, viewY + h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (check) {
    s.checked = true;
    if (GLenum error = glGetError(); error != GL_NO_ERROR) {
      s.refused = true;
      ForgetStillScenery();
      Log::Warning("The still scenery's picture cannot be copied to the screen (GL error " + std::to_string(error) +
                   "); every frame draws its whole scene");
      return false;
    }
  }
  for (DrawItem& item : opaque) item.kept = FindDraw(s.held, item.renderer) != nullptr;
  return true;
}

}  // namespace wc
