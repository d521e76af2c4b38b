// What the GPU holds for a frame: meshes, textures read from files, render targets and the UI's textures,
// each made when first needed, brought up to date when its source changes and freed when the source is gone.
#include <stb/stb_image.h>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/GlApi.h"
#include "engine/render/RendererImpl.h"
#include "engine/ui/FontAtlas.h"
#include "engine/ui/UiTextureRegistry.h"

namespace wc {

namespace {

// A new texture, bound, holding `pixels` as tightly packed rows of `format`.
GLuint NewBoundTexture(GLuint& boundTexture, int w, int h, GLint internalFormat, GLenum format,
                       const std::uint8_t* pixels) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  boundTexture = t;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, w, h, 0, format, GL_UNSIGNED_BYTE, pixels);
  return t;
}

}  // namespace

GLuint Renderer::Impl::MakeTexture(int w, int h, const std::uint8_t* rgba, bool linear, bool repeat) {
  GLuint t = NewBoundTexture(boundTexture, w, h, GL_RGBA8, GL_RGBA, rgba);
  SetSampling(linear, repeat);
  return t;
}

// One byte a texel, read by the shaders as white with that alpha through the texture's swizzle: a glyph page
// costs the driver a quarter of an RGBA copy, and nothing is expanded on the way.
GLuint Renderer::Impl::MakeCoverageTexture(int w, int h, const std::uint8_t* coverage, bool linear) {
  GLuint t = NewBoundTexture(boundTexture, w, h, GL_R8, GL_RED, coverage);
  // One channel at a time: OpenGL ES 3.0 has no GL_TEXTURE_SWIZZLE_RGBA.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
  SetSampling(linear, false);
  return t;
}

void Renderer::Impl::SetSampling(bool linear, bool repeat) {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
  GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

GpuMesh* Renderer::Impl::Upload(const std::shared_ptr<const Mesh>& mesh) {
  GpuMesh& g = meshes[mesh->id()];
  if (g.vao && g.version == mesh->version()) return &g;
  std::string problem = mesh->Validate();
  if (!problem.empty()) {
    if (g.version != mesh->version()) Log::Error("Mesh \"" + mesh->name + "\" is not drawn: " + problem);
    g.version = mesh->version();
    g.indexCount = 0;
    return &g;
  }
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
  }
  g.source = mesh;
  g.version = mesh->version();
  g.bounds = mesh->ComputeBounds();
  // Only the attributes the mesh has: a missing colour is never read (the draw says so), a missing uv reads
  // the attribute's default (0, 0), as the zero-filled copy it replaces did.
  const bool hasColors = !mesh->colors.empty(), hasUvs = !mesh->uvs.empty();
  const std::size_t floatsPerVertex = 6 + (hasColors ? 4 : 0) + (hasUvs ? 2 : 0);
  std::size_t n = mesh->positions.size();
  std::vector<float> data;
  data.reserve(n * floatsPerVertex);
  for (std::size_t i = 0; i < n; ++i) {
    Vector3 p = mesh->positions[i];
    Vector3 nn = mesh->normals.empty() ? Vector3{0, 1, 0} : mesh->normals[i];
    data.insert(data.end(), {p.x, p.y, p.z, nn.x, nn.y, nn.z});
    if (hasColors) {
      Color c = mesh->colors[i];
      data.insert(data.end(), {c.r, c.g, c.b, c.a});
    }
    if (hasUvs) data.insert(data.end(), {mesh->uvs[i].x, mesh->uvs[i].y});
  }
  BindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  if (n <= 0xffff) {
    std::vector<std::uint16_t> shortIndices(mesh->indices.begin(), mesh->indices.end());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(shortIndices.size() * sizeof(std::uint16_t)),
                 shortIndices.data(), GL_STATIC_DRAW);
    g.indexType = GL_UNSIGNED_SHORT;
  } else {
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(std::uint32_t)),
                 mesh->indices.data(), GL_STATIC_DRAW);
    g.indexType = GL_UNSIGNED_INT;
  }
  const auto stride = static_cast<GLsizei>(floatsPerVertex * sizeof(float));
  auto at = [](std::size_t floats) { return reinterpret_cast<void*>(floats * sizeof(float)); };
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, at(3));
  if (hasColors) {
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, at(6));
  } else {
    glDisableVertexAttribArray(2);
  }
  if (hasUvs) {
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, at(hasColors ? 10 : 6));
  } else {
    glDisableVertexAttribArray(3);
  }
  g.indexCount = static_cast<GLsizei>(mesh->indices.size());
  return &g;
}

void Renderer::Impl::PruneMeshes() {
  for (auto it = meshes.begin(); it != meshes.end();) {
    if (it->second.source.expired()) {
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ibo);
      it = meshes.erase(it);
    } else {
      ++it;
    }
  }
}

GLuint Renderer::Impl::FileTexture(const std::string& name) {
  if (name.empty()) return whiteTexture;
  if (auto it = fileTextures.find(name); it != fileTextures.end()) return it->second;
  if (missingTextures.count(name)) return whiteTexture;
  auto path = Assets::Path("textures") / name;
  int w = 0, h = 0, channels = 0;
  std::uint8_t* pixels = stbi_load(path.string().c_str(), &w, &h, &channels, 4);
  if (!pixels || w <= 0 || h <= 0 || w > RenderTexture::kMaxSide || h > RenderTexture::kMaxSide) {
    Log::Error("Texture \"" + name + "\" cannot be read from " + path.string() +
               (pixels ? "" : std::string(": ") + stbi_failure_reason()));
    if (pixels) stbi_image_free(pixels);
    missingTextures.insert(name);
    return whiteTexture;
  }
  GLuint t = MakeTexture(w, h, pixels, true, true);
  stbi_image_free(pixels);
  fileTextures[name] = t;
  return t;
}

void Renderer::Impl::SyncRenderTargets() {
  auto live = RenderTexture::All();
  std::set<std::uint32_t> ids;
  for (auto& rt : live) {
    ids.insert(rt->id());
    GpuTarget& g = targets[rt->id()];
    if (!g.texture) {
      g.texture = MakeTexture(rt->width(), rt->height(), nullptr, true, false);
      glGenFramebuffers(1, &g.fbo);
      glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.texture, 0);
      if (rt->depthBits() > 0) {
        GLenum format = rt->depthBits() == 16   ? GL_DEPTH_COMPONENT16
                        : rt->depthBits() == 24 ? GL_DEPTH_COMPONENT24
                                                : GL_DEPTH_COMPONENT32F;
        glGenRenderbuffers(1, &g.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, g.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, format, rt->width(), rt->height());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g.depth);
      }
      if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error("Render texture " + std::to_string(rt->id()) + " cannot be drawn into on this GPU");
      }
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    if (rt->pixelsVersion() != g.pixelsVersion && !rt->pixels().empty()) {
      glBindTexture(GL_TEXTURE_2D, g.texture);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, rt->width(), rt->height(), GL_RGBA, GL_UNSIGNED_BYTE,
                      rt->pixels().data());
      g.pixelsVersion = rt->pixelsVersion();
    }
  }
  for (auto it = targets.begin(); it != targets.end();) {
    if (!ids.count(it->first)) {
      glDeleteTextures(1, &it->second.texture);
      glDeleteFramebuffers(1, &it->second.fbo);
      if (it->second.depth) glDeleteRenderbuffers(1, &it->second.depth);
      it = targets.erase(it);
    } else {
      ++it;
    }
  }
}

void Renderer::Impl::UploadSprites(const std::vector<SpriteGpuVertex>& v) {
  glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(SpriteGpuVertex)), v.data(),
               GL_STREAM_DRAW);
}

GLuint Renderer::Impl::UiTexture(const ui::UiTextureRef& ref) {
  if (ref.source == ui::UiTextureSource::RenderTexture) {
    auto it = targets.find(ref.id);
    return it == targets.end() ? whiteTexture : it->second.texture;
  }
  if (ref.source == ui::UiTextureSource::Registry) {
    auto& registry = Context::Current().Get<ui::UiTextureRegistry>();
    const ui::UiTexture* t = registry.Find(ref.id);
    const std::size_t pixelCount = t ? static_cast<std::size_t>(t->width) * static_cast<std::size_t>(t->height) : 0;
    if (!t || t->width <= 0 || t->height <= 0 || t->pixels.size() != pixelCount * ui::BytesPerPixel(t->format))
      return whiteTexture;
    GpuUiTexture& g = uiTextures[ref.id];
    if (t->externalImage != 0) return ExternalUiTexture(g, *t);
    if (g.version != t->version || !g.texture) {
      if (g.texture) glDeleteTextures(1, &g.texture);
      if (t->format == ui::UiPixelFormat::Coverage8) {
        g.texture = CoverageTexture(*t);
      } else {
        g.texture = MakeTexture(t->width, t->height, t->pixels.data(), t->linearFilter, false);
      }
      g.version = t->version;
    }
    return g.texture;
  }
  return whiteTexture;
}

// White with the coverage in the alpha, as every UI texture is read. A software driver (llvmpipe) builds a
// shader variant per texture format, ~70 ms of LLVM on two cores when the cache is cold: a small page (the
// first glyph page, which the first frame shows) goes as RGBA and shares the variant of the UI's pictures;
// larger ones, made later in play, go as one byte a texel, a quarter of the driver's copy. WebGL 2 has no
// texture swizzles: every page goes as RGBA there.
GLuint Renderer::Impl::CoverageTexture(const ui::UiTexture& t) {
  constexpr std::size_t kSmallPageTexels =
      static_cast<std::size_t>(ui::FontAtlas::kFirstPageSize) * ui::FontAtlas::kFirstPageSize;
  if (!gl::kWebGl && t.pixels.size() > kSmallPageTexels) {
    return MakeCoverageTexture(t.width, t.height, t.pixels.data(), t.linearFilter);
  }
  const std::size_t pixelCount = t.pixels.size();
  expanded.resize(pixelCount * 4);
  for (std::size_t i = 0; i < pixelCount; ++i) {
    std::uint8_t* p = &expanded[i * 4];
    p[0] = p[1] = p[2] = 255;
    p[3] = t.pixels[i];
  }
  return MakeTexture(t.width, t.height, expanded.data(), t.linearFilter, false);
}

// A picture the page holds: copied into the texture each time it changes. Until the page has one, the texture
// shows the registry's pixels.
GLuint Renderer::Impl::ExternalUiTexture(GpuUiTexture& g, const ui::UiTexture& t) {
  if (!g.texture) g.texture = MakeTexture(t.width, t.height, t.pixels.data(), t.linearFilter, false);
  if (g.version != t.version) {
    BindTexture(g.texture);
    if (gl::UploadExternalImage(t.externalImage)) g.version = t.version;
  }
  return g.texture;
}

void Renderer::Impl::PruneUiTextures() {
  auto& registry = Context::Current().Get<ui::UiTextureRegistry>();
  if (registry.generation() == uiGeneration) return;
  uiGeneration = registry.generation();
  auto ids = registry.Ids();
  std::set<std::uint32_t> live(ids.begin(), ids.end());
  for (auto it = uiTextures.begin(); it != uiTextures.end();) {
    if (!live.count(it->first)) {
      glDeleteTextures(1, &it->second.texture);
      it = uiTextures.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace wc
