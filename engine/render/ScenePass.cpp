// The scene pass: every camera draws the opaque meshes near to far, the transparent ones far to near, the
// opaque meshes marked to stand over them, then the particles and trails, into the screen or its render texture.
#include <algorithm>

#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderScene.h"
#include "engine/render/GlApi.h"
#include "engine/render/RendererImpl.h"
#include "engine/render/WorldDrawable.h"

namespace wc {
namespace {

Matrix4x4 NormalMatrixOf(const Matrix4x4& model) {
  Matrix4x4 inv = model.inverse();
  Matrix4x4 t;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) t.at(r, c) = inv.at(c, r);
  return t;
}

// A camera leaves out the layers whose bit its culling mask lacks; layers outside 0..31 are always drawn.
bool Culls(const Camera& cam, int layer) { return layer >= 0 && layer < 32 && !(cam.cullingMask & (1 << layer)); }

// std::stable_sort's order by insertion, without its scratch buffer: the lists are tens of items, mostly in
// order already from the frame before.
template <typename T, typename Less>
void StableSort(std::vector<T>& v, Less less) {
  for (auto i = v.begin(); i != v.end(); ++i) std::rotate(std::upper_bound(v.begin(), i, *i, less), i, i + 1);
}

}  // namespace

void Renderer::Impl::Collect(Engine& engine) {
  const RenderScene& scene = Context::Current().Get<RenderScene>();
  // Only what the two scenes hold and would draw now (a component destroyed this frame still waits for its
  // OnDisable), in the scenes' order: the active scene, then the persistent one, each object's components in
  // their order. Ties in the depth sorts below keep that order, so a picture never depends on joining order.
  const Scene* active = &engine.activeScene();
  const Scene* persistent = &engine.persistentScene();
  using Keyed = SceneKey;
  std::vector<Keyed>& keyed = sceneKeys;
  auto gather = [&](const auto& list, auto&& wanted) {
    keyed.clear();
    for (auto* item : list) {
      const GameObject& o = item->gameObject();
      const Scene* in = o.scene();
      if (in != active && in != persistent) continue;
      if (item->IsMarkedForDestroy() || o.IsMarkedForDestroy() || !o.activeInHierarchy() || !wanted(*item)) continue;
      const auto& components = o.components();
      std::size_t index = 0;
      while (index < components.size() && components[index].get() != item) ++index;
      keyed.push_back({in == active ? 0 : 1, o.sceneOrder(), index, item});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& x, const Keyed& y) {
      if (x.scene != y.scene) return x.scene < y.scene;
      if (x.object != y.object) return x.object < y.object;
      return x.component < y.component;
    });
  };
  gather(scene.renderers(), [](const MeshRenderer& r) { return r.enabled() && r.mesh() != nullptr; });
  renderers.clear();
  for (const Keyed& k : keyed) renderers.push_back(static_cast<const MeshRenderer*>(k.item));
  gather(scene.drawables(), [](const WorldDrawable& d) { return d.enabled(); });
  drawables.clear();
  for (const Keyed& k : keyed) drawables.push_back(static_cast<const WorldDrawable*>(k.item));
  gather(scene.cameras(), [](const Camera& c) { return c.enabled(); });
  cameras.clear();
  for (const Keyed& k : keyed) cameras.push_back(static_cast<Camera*>(k.item));
  gather(scene.lights(), [](const Light& l) { return l.enabled(); });
  light = keyed.empty() ? nullptr : static_cast<const Light*>(keyed.front().item);
  StableSort(cameras, [](Camera* a, Camera* b) {
    bool at = a->targetTexture != nullptr, bt = b->targetTexture != nullptr;
    if (at != bt) return at;
    return a->depth < b->depth;
  });
}

void Renderer::Impl::DrawCamera(Camera& cam, int fbWidth, int fbHeight, float time) {
  bool toTexture = cam.targetTexture != nullptr;
  int w = fbWidth, h = fbHeight;
  if (toTexture) {
    auto it = targets.find(cam.targetTexture->id());
    if (it == targets.end()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, it->second.fbo);
    w = cam.targetTexture->width();
    h = cam.targetTexture->height();
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  Matrix4x4 proj = cam.projectionMatrix();
  // Pictures in render textures keep their top row first, like every other texture the UI samples.
  if (toTexture) {
    for (int c = 0; c < 4; ++c) proj.at(1, c) = -proj.at(1, c);
  }
  Matrix4x4 viewProj = proj * cam.worldToCameraMatrix();
  Vector3 camPos = cam.transform().position();
  Vector3 camFwd = cam.transform().forward();

  opaque.clear();
  transparent.clear();
  over.clear();
  for (const MeshRenderer* r : renderers) {
    if (Culls(cam, r->gameObject().layer)) continue;
    Matrix4x4 model = r->transform().localToWorldMatrix();
    Vector3 center = model.MultiplyPoint3x4(Vector3::zero());
    DrawItem item{r, model, Vector3::Dot(center - camPos, camFwd)};
    (r->material.transparent ? transparent : r->material.overTransparent ? over : opaque).push_back(item);
  }
  // Opaque near to far, so that GPUs with early depth rejection skip shading hidden pixels (llvmpipe shades
  // them anyway; for it the order costs nothing).
  StableSort(opaque, [](const DrawItem& a, const DrawItem& b) { return a.viewDepth < b.viewDepth; });
  StableSort(transparent, [](const DrawItem& a, const DrawItem& b) { return a.viewDepth > b.viewDepth; });
  StableSort(over, [](const DrawItem& a, const DrawItem& b) { return a.viewDepth < b.viewDepth; });

  ++cameraPass;
  pass.viewProj = viewProj;
  pass.time = time;
  pass.cameraPosition = camPos;
  pass.toLight = light ? -light->transform().forward() : Vector3{-0.4f, 0.8f, -0.45f}.normalized();
  Color lc = light ? light->color : Color::white();
  float li = light ? light->intensity : 1.0f;
  pass.lightColor = {lc.r * li, lc.g * li, lc.b * li};
  Color amb = light ? light->ambientColor : Color{0.45f, 0.47f, 0.55f, 1};
  pass.ambient = {amb.r, amb.g, amb.b};

  if (toTexture) {
    glViewport(0, 0, w, h);
  } else {
    ScreenViewport(w, h, true);
  }
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Meshes are wound clockwise from the front in the left-handed world; a flipped picture flips that.
  glFrontFace(toTexture ? GL_CCW : GL_CW);
  glDisable(GL_BLEND);
  glActiveTexture(GL_TEXTURE0);
  Color bg = cam.backgroundColor;
  bg.a = 1;
  // A screen pass that clears may start from the kept picture of what stayed still instead.
  const bool copied = !toTexture && keepStillScenery && cam.clearFlags == CameraClearFlags::SolidColor &&
                      CopyStillScenery(cam, bg, w, h);
  if (!copied && cam.clearFlags == CameraClearFlags::SolidColor) {
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else if (cam.clearFlags == CameraClearFlags::Depth) {
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  glDisable(GL_SCISSOR_TEST);

  for (const DrawItem& item : opaque) {
    if (item.kept) {
      ++stats.keptDraws;
    } else {
      DrawMesh(item);
    }
  }
  if (!transparent.empty()) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const DrawItem& item : transparent) DrawMesh(item);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  // The transparent meshes wrote no depth, so these are tested against the opaque scene only.
  for (const DrawItem& item : over) DrawMesh(item);

  DrawSprites(cam, viewProj);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  ++stats.cameras;
}

void Renderer::Impl::DrawMesh(const DrawItem& item) {
  const MeshRenderer& r = *item.renderer;
  GpuMesh* g = Upload(r.mesh());
  if (!g || g->indexCount == 0) return;
  const Material& m = r.material;
  GLuint tex = FileTexture(m.texture);
  LitProgram* lp = Lit(m.shading, tex != whiteTexture);
  if (!lp) return;
  UseProgram(lp->program);
  if (lp->cameraPass != cameraPass) {
    lp->cameraPass = cameraPass;
    glUniformMatrix4fv(lp->uViewProj, 1, GL_FALSE, pass.viewProj.m);
    glUniform1f(lp->uTime, pass.time);
    glUniform3f(lp->uToLight, pass.toLight.x, pass.toLight.y, pass.toLight.z);
    glUniform3f(lp->uLightColor, pass.lightColor.x, pass.lightColor.y, pass.lightColor.z);
    glUniform3f(lp->uAmbient, pass.ambient.x, pass.ambient.y, pass.ambient.z);
    glUniform3f(lp->uCameraPosition, pass.cameraPosition.x, pass.cameraPosition.y, pass.cameraPosition.z);
  }
  Matrix4x4 nm = NormalMatrixOf(item.model);
  float n3[9] = {nm.at(0, 0), nm.at(1, 0), nm.at(2, 0), nm.at(0, 1), nm.at(1, 1),
                 nm.at(2, 1), nm.at(0, 2), nm.at(1, 2), nm.at(2, 2)};
  glUniformMatrix4fv(lp->uModel, 1, GL_FALSE, item.model.m);
  glUniformMatrix3fv(lp->uNormalMatrix, 1, GL_FALSE, n3);
  if (!(lp->baseColor == m.baseColor)) {
    glUniform4f(lp->uBaseColor, m.baseColor.r, m.baseColor.g, m.baseColor.b, m.baseColor.a);
    lp->baseColor = m.baseColor;
  }
  int shading = static_cast<int>(m.shading);
  if (shading < 0 || shading >= kShadings) shading = static_cast<int>(Shading::Toon);
  if (lp->uShading >= 0 && lp->shading != shading) {
    glUniform1i(lp->uShading, shading);
    lp->shading = shading;
  }
  int useVertexColor = m.vertexColors && !r.mesh()->colors.empty() ? 1 : 0;
  if (lp->useVertexColor != useVertexColor) {
    glUniform1i(lp->uUseVertexColor, useVertexColor);
    lp->useVertexColor = useVertexColor;
  }
  BindTexture(tex);
  BindVertexArray(g->vao);
  glDrawElements(GL_TRIANGLES, g->indexCount, g->indexType, nullptr);
  ++stats.drawCalls;
  stats.triangles += g->indexCount / 3;
}

void Renderer::Impl::DrawSprites(Camera& cam, const Matrix4x4& viewProj) {
  if (drawables.empty()) return;
  ViewBasis view;
  view.position = cam.transform().position();
  view.right = cam.transform().right();
  view.up = cam.transform().up();
  view.forward = cam.transform().forward();
  std::vector<SpriteBatch> batches;
  for (const WorldDrawable* d : drawables) {
    if (Culls(cam, d->gameObject().layer)) continue;
    std::size_t first = batches.size();
    d->AppendGeometry(view, batches);
    for (std::size_t i = first; i < batches.size(); ++i) {
      Vector3 sum;
      for (auto& v : batches[i].vertices) sum += v.position;
      if (!batches[i].vertices.empty()) sum = sum / static_cast<float>(batches[i].vertices.size());
      batches[i].sortDepth = Vector3::Dot(sum - view.position, view.forward);
    }
  }
  std::stable_sort(batches.begin(), batches.end(),
                   [](const SpriteBatch& a, const SpriteBatch& b) { return a.sortDepth > b.sortDepth; });
  struct Range {
    GLint first;
    GLsizei count;
    const SpriteBatch* batch;
  };
  std::vector<Range> ranges;
  std::vector<SpriteGpuVertex> gpu;
  for (const SpriteBatch& b : batches) {
    if (b.vertices.size() < 3) continue;
    auto first = static_cast<GLint>(gpu.size());
    auto count = static_cast<GLsizei>(b.vertices.size() / 3 * 3);
    for (GLsizei k = 0; k < count; ++k) {
      const SpriteVertex& v = b.vertices[static_cast<std::size_t>(k)];
      gpu.push_back({v.position.x, v.position.y, v.position.z, v.uv.x, v.uv.y, v.color.r, v.color.g, v.color.b,
                     v.color.a});
    }
    ranges.push_back({first, count, &b});
  }
  if (ranges.empty()) return;
  UseProgram(sprite.program);
  glUniformMatrix4fv(sprite.uViewProj, 1, GL_FALSE, viewProj.m);
  glActiveTexture(GL_TEXTURE0);
  BindVertexArray(spriteVao);
  UploadSprites(gpu);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  int blend = -1;
  for (const Range& range : ranges) {
    const SpriteBatch& b = *range.batch;
    int want = b.blend == SpriteBlend::Additive ? 1 : 0;
    if (want != blend) {
      if (want) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      blend = want;
    }
    BindTexture(b.texture.empty() ? dotTexture : FileTexture(b.texture));
    glDrawArrays(GL_TRIANGLES, range.first, range.count);
    ++stats.drawCalls;
    stats.triangles += static_cast<int>(range.count / 3);
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace wc
