#include "engine/render/Renderer.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/GlApi.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ProgramBinaryCache.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shaders.h"
#include "engine/render/WorldDrawable.h"
#include "engine/ui/UiDrawList.h"
#ifdef WC_HAS_UI
#include "engine/ui/UiTextureRegistry.h"
#endif

namespace wc {
namespace {

struct GpuMesh {
  std::weak_ptr<const Mesh> source;
  std::uint64_t version = ~0ull;
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  GLenum indexType = GL_UNSIGNED_INT;
};

// One compiled variant of the lit shaders, with its uniform locations and the values last given to the ones
// that change per draw (so unchanged ones are not sent again).
struct LitProgram {
  GLuint program = 0;
  bool tried = false;
  GLint uModel = -1, uViewProj = -1, uNormalMatrix = -1, uTime = -1, uBaseColor = -1, uUseVertexColor = -1,
        uTexture = -1, uToLight = -1, uLightColor = -1, uAmbient = -1, uCameraPosition = -1, uShading = -1;
  std::uint64_t cameraPass = 0;  // the camera pass whose view and light uniforms it holds
  Color baseColor{-1, -1, -1, -1};
  int useVertexColor = -1;
  int shading = -1;
};

struct SpriteProgram {
  GLuint program = 0;
  GLint uViewProj = -1, uTexture = -1;
};

struct GpuTarget {
  GLuint texture = 0, fbo = 0, depth = 0;
  std::uint64_t pixelsVersion = 0;
};

struct GpuUiTexture {
  GLuint texture = 0;
  std::uint64_t version = ~0ull;
};

struct DrawItem {
  const MeshRenderer* renderer;
  Matrix4x4 model;
  float viewDepth;
};

struct SpriteGpuVertex {
  float x, y, z, u, v, r, g, b, a;
};

GLuint CompileStage(GLenum stage, const std::string& source, std::string& error) {
  GLuint s = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

Matrix4x4 NormalMatrixOf(const Matrix4x4& model) {
  Matrix4x4 inv = model.inverse();
  Matrix4x4 t;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) t.at(r, c) = inv.at(c, r);
  return t;
}

}  // namespace

struct Renderer::Impl {
  static constexpr int kShadings = 4;
  bool ready = false;
  bool gles = false;
  // [water][textured], compiled the first time a frame needs them; the plain looks share one.
  LitProgram lit[2][2];
  SpriteProgram sprite;
  GLuint spriteVao = 0, spriteVbo = 0;
  GLsync frameFence = nullptr;
  std::uint64_t cameraPass = 0;
  // What is bound, so a draw only changes what differs from the one before.
  GLuint boundProgram = 0, boundTexture = 0, boundVao = 0;
  GLuint whiteTexture = 0, dotTexture = 0;
  std::unordered_map<std::uint64_t, GpuMesh> meshes;
  std::map<std::string, GLuint> fileTextures;
  std::set<std::string> missingTextures;
  std::map<std::uint32_t, GpuTarget> targets;
  std::map<std::uint32_t, GpuUiTexture> uiTextures;
  std::uint64_t uiGeneration = ~0ull;
  RenderStats stats;
  int frame = 0;

  std::vector<std::uint8_t> expanded;  // a coverage texture as RGBA, on its way to the GPU
  ProgramBinaryCache binaries;
  bool binariesUsable = false;  // a cache folder was given and the context hands out program binaries
  std::string driverIdentity;

  // Per-frame scene lists.
  std::vector<Camera*> cameras;
  std::vector<const MeshRenderer*> renderers;
  std::vector<const WorldDrawable*> drawables;
  const Light* light = nullptr;

  GLuint BuildProgram(const char* vs, const char* fs, const std::string& defines = {}) {
    std::string header =
        (gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n") + defines;
    const std::string vertexSource = header + vs, fragmentSource = header + fs;
    const std::string key = ProgramBinaryCache::KeyFor(driverIdentity, vertexSource + '\0' + fragmentSource);
    if (GLuint cached = LoadCachedProgram(key)) return cached;
    std::string error;
    GLuint v = CompileStage(GL_VERTEX_SHADER, vertexSource, error);
    if (!v) {
      Log::Error("The renderer's vertex shader does not compile: " + error);
      return 0;
    }
    GLuint f = CompileStage(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!f) {
      glDeleteShader(v);
      Log::Error("The renderer's fragment shader does not compile: " + error);
      return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    if (binariesUsable) glProgramParameteri(p, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
      char log[2048] = {};
      glGetProgramInfoLog(p, sizeof log, nullptr, log);
      Log::Error(std::string("The renderer's shaders do not link: ") + log);
      glDeleteProgram(p);
      return 0;
    }
    StoreProgram(p, key);
    return p;
  }

  // A program from an earlier run's binary, or 0 (none kept, or the driver refuses it: then it is built anew).
  GLuint LoadCachedProgram(const std::string& key) {
    if (!binariesUsable) return 0;
    auto binary = binaries.Load(key);
    if (!binary) return 0;
    GLuint p = glCreateProgram();
    glProgramBinary(p, binary->format, binary->bytes.data(), static_cast<GLsizei>(binary->bytes.size()));
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (ok) return p;
    glDeleteProgram(p);
    binaries.Forget(key);
    return 0;
  }

  void StoreProgram(GLuint p, const std::string& key) {
    if (!binariesUsable) return;
    GLint length = 0;
    glGetProgramiv(p, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0 || static_cast<std::size_t>(length) > ProgramBinaryCache::kMaxBinaryBytes) return;
    ProgramBinary binary;
    binary.bytes.resize(static_cast<std::size_t>(length));
    GLenum format = 0;
    glGetProgramBinary(p, length, nullptr, &format, binary.bytes.data());
    binary.format = format;
    binaries.Store(key, binary);
  }

  // The lit program for a shading and texture use; null (after one error line) when it does not build.
  LitProgram* Lit(Shading shading, bool textured) {
    const bool water = shading == Shading::Water;
    LitProgram& lp = lit[water ? 1 : 0][textured ? 1 : 0];
    if (!lp.tried) {
      lp.tried = true;
      std::string defines = water ? "#define WATER 1\n" : "#define WATER 0\n";
      defines += textured ? "#define TEXTURED 1\n" : "#define TEXTURED 0\n";
      lp.program = BuildProgram(shaders::kLitVertex, shaders::kLitFragment, defines);
      if (lp.program) {
        GLuint p = lp.program;
        lp.uModel = glGetUniformLocation(p, "uModel");
        lp.uViewProj = glGetUniformLocation(p, "uViewProj");
        lp.uNormalMatrix = glGetUniformLocation(p, "uNormalMatrix");
        lp.uTime = glGetUniformLocation(p, "uTime");
        lp.uBaseColor = glGetUniformLocation(p, "uBaseColor");
        lp.uUseVertexColor = glGetUniformLocation(p, "uUseVertexColor");
        lp.uTexture = glGetUniformLocation(p, "uTexture");
        lp.uToLight = glGetUniformLocation(p, "uToLight");
        lp.uLightColor = glGetUniformLocation(p, "uLightColor");
        lp.uAmbient = glGetUniformLocation(p, "uAmbient");
        lp.uCameraPosition = glGetUniformLocation(p, "uCameraPosition");
        lp.uShading = glGetUniformLocation(p, "uShading");
        glUseProgram(p);
        glUniform1i(lp.uTexture, 0);
        boundProgram = p;
      }
    }
    return lp.program ? &lp : nullptr;
  }

  void UseProgram(GLuint p) {
    if (boundProgram != p) glUseProgram(p);
    boundProgram = p;
  }
  void BindTexture(GLuint t) {
    if (boundTexture != t) glBindTexture(GL_TEXTURE_2D, t);
    boundTexture = t;
  }
  void BindVertexArray(GLuint v) {
    if (boundVao != v) glBindVertexArray(v);
    boundVao = v;
  }
  // After code that binds behind the trackers' back (render-target set-up, deleted names that may come back):
  // the next bind of each kind is then always made.
  void ForgetBindings() { boundProgram = boundTexture = boundVao = kUnknownBinding; }
  static constexpr GLuint kUnknownBinding = ~0u;

  GLuint MakeTexture(int w, int h, const std::uint8_t* rgba, bool linear, bool repeat) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    boundTexture = t;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return t;
  }

  bool Initialize(const std::filesystem::path& programCacheFolder) {
    gles = !gl::IsDesktop();
    int version = gl::Version();
    if ((!gles && version < 33) || (gles && version < 30)) {
      Log::Error("The renderer needs OpenGL 3.3 or OpenGL ES 3.0; this context has version " +
                 std::to_string(version / 10) + "." + std::to_string(version % 10));
      return false;
    }
    binaries = ProgramBinaryCache(programCacheFolder);
    GLint binaryFormats = 0;
    if (!gl::kWebGl && (gles || version >= 41 || gl::HasExtension("GL_ARB_get_program_binary"))) {
      glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &binaryFormats);
    }
    binariesUsable = binaries.enabled() && binaryFormats > 0;
    for (GLenum name : {GL_VENDOR, GL_RENDERER, GL_VERSION, GL_SHADING_LANGUAGE_VERSION}) {
      const auto* text = reinterpret_cast<const char*>(glGetString(name));
      driverIdentity += text ? text : "?";
      driverIdentity += '\n';
    }
    // The sprite shaders also prove that this context compiles the renderer's GLSL; the lit variants are
    // built when a frame first draws with them.
    sprite.program = BuildProgram(shaders::kSpriteVertex, shaders::kSpriteFragment);
    if (!sprite.program) return false;
    sprite.uViewProj = glGetUniformLocation(sprite.program, "uViewProj");
    sprite.uTexture = glGetUniformLocation(sprite.program, "uTexture");
    glUseProgram(sprite.program);
    glUniform1i(sprite.uTexture, 0);
    glUseProgram(0);

    glGenVertexArrays(1, &spriteVao);
    glGenBuffers(1, &spriteVbo);
    glBindVertexArray(spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteGpuVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteGpuVertex),
                          reinterpret_cast<void*>(offsetof(SpriteGpuVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteGpuVertex),
                          reinterpret_cast<void*>(offsetof(SpriteGpuVertex, r)));
    glBindVertexArray(0);

    const std::uint8_t white[4] = {255, 255, 255, 255};
    // Filtered and clamped like the UI's textures: one sampler state for every UI draw is one compiled
    // shader variant fewer for a software rasteriser (a single texel looks the same either way).
    whiteTexture = MakeTexture(1, 1, white, true, false);
    // A soft round dot for particles that name no texture.
    constexpr int kDot = 64;
    std::vector<std::uint8_t> dot(kDot * kDot * 4);
    for (int y = 0; y < kDot; ++y) {
      for (int x = 0; x < kDot; ++x) {
        float dx = (static_cast<float>(x) + 0.5f) / kDot * 2 - 1, dy = (static_cast<float>(y) + 0.5f) / kDot * 2 - 1;
        float d = std::sqrt(dx * dx + dy * dy);
        float a = Mathf::Clamp01((1.0f - d) / 0.35f);
        std::uint8_t* p = &dot[(static_cast<std::size_t>(y) * kDot + x) * 4];
        p[0] = p[1] = p[2] = 255;
        p[3] = static_cast<std::uint8_t>(a * a * (3 - 2 * a) * 255);
      }
    }
    dotTexture = MakeTexture(kDot, kDot, dot.data(), true, false);
    ready = true;
    return true;
  }

  GpuMesh* Upload(const std::shared_ptr<const Mesh>& mesh) {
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

  void PruneMeshes() {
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

  GLuint FileTexture(const std::string& name) {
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

  void SyncRenderTargets() {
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

  void Collect(Engine& engine) {
    cameras.clear();
    renderers.clear();
    drawables.clear();
    light = nullptr;
    engine.ForEachObject([&](GameObject& o) {
      if (!o.activeInHierarchy()) return;
      for (auto& c : o.components()) {
        if (c->IsMarkedForDestroy()) continue;
        Component* comp = c.get();
        if (auto* r = dynamic_cast<MeshRenderer*>(comp)) {
          if (r->enabled() && r->mesh()) renderers.push_back(r);
        } else if (auto* d = dynamic_cast<WorldDrawable*>(comp)) {
          if (d->enabled()) drawables.push_back(d);
        } else if (auto* cam = dynamic_cast<Camera*>(comp)) {
          if (cam->enabled()) cameras.push_back(cam);
        } else if (auto* l = dynamic_cast<Light*>(comp)) {
          if (l->enabled() && !light) light = l;
        }
      }
    });
    std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) {
      bool at = a->targetTexture != nullptr, bt = b->targetTexture != nullptr;
      if (at != bt) return at;
      return a->depth < b->depth;
    });
  }

  void DrawCamera(Camera& cam, int fbWidth, int fbHeight, float time) {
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
    glViewport(0, 0, w, h);
    glDepthMask(GL_TRUE);
    if (cam.clearFlags == CameraClearFlags::SolidColor) {
      Color bg = cam.backgroundColor;
      glClearColor(bg.r, bg.g, bg.b, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (cam.clearFlags == CameraClearFlags::Depth) {
      glClear(GL_DEPTH_BUFFER_BIT);
    }

    Matrix4x4 proj = cam.projectionMatrix();
    // Pictures in render textures keep their top row first, like every other texture the UI samples.
    if (toTexture) {
      for (int c = 0; c < 4; ++c) proj.at(1, c) = -proj.at(1, c);
    }
    Matrix4x4 viewProj = proj * cam.worldToCameraMatrix();
    Vector3 camPos = cam.transform().position();
    Vector3 camFwd = cam.transform().forward();

    std::vector<DrawItem> opaque, transparent;
    for (const MeshRenderer* r : renderers) {
      int layer = r->gameObject().layer;
      if (layer >= 0 && layer < 32 && !(cam.cullingMask & (1 << layer))) continue;
      Matrix4x4 model = r->transform().localToWorldMatrix();
      Vector3 center = model.MultiplyPoint3x4(Vector3::zero());
      DrawItem item{r, model, Vector3::Dot(center - camPos, camFwd)};
      (r->material.transparent ? transparent : opaque).push_back(item);
    }
    // Opaque near to far, so that GPUs with early depth rejection skip shading hidden pixels (llvmpipe shades
    // them anyway; for it the order costs nothing).
    std::stable_sort(opaque.begin(), opaque.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.viewDepth < b.viewDepth; });
    std::stable_sort(transparent.begin(), transparent.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.viewDepth > b.viewDepth; });

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Meshes are wound clockwise from the front in the left-handed world; a flipped picture flips that.
    glFrontFace(toTexture ? GL_CCW : GL_CW);
    glDisable(GL_BLEND);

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
    glActiveTexture(GL_TEXTURE0);

    for (const DrawItem& item : opaque) DrawMesh(item);
    if (!transparent.empty()) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      for (const DrawItem& item : transparent) DrawMesh(item);
      glDepthMask(GL_TRUE);
    }

    DrawSprites(cam, viewProj);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ++stats.cameras;
  }

  // The camera pass's view and light, given to each lit variant the first time the pass draws with it.
  struct PassUniforms {
    Matrix4x4 viewProj;
    float time = 0;
    Vector3 cameraPosition, toLight, lightColor, ambient;
  } pass;

  void DrawMesh(const DrawItem& item) {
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

  // Sends a frame's sprite vertices in one buffer upload; draws then take ranges of it.
  void UploadSprites(const std::vector<SpriteGpuVertex>& v) {
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(SpriteGpuVertex)), v.data(),
                 GL_STREAM_DRAW);
  }

  void DrawSprites(Camera& cam, const Matrix4x4& viewProj) {
    if (drawables.empty()) return;
    ViewBasis view;
    view.position = cam.transform().position();
    view.right = cam.transform().right();
    view.up = cam.transform().up();
    view.forward = cam.transform().forward();
    std::vector<SpriteBatch> batches;
    for (const WorldDrawable* d : drawables) {
      int layer = d->gameObject().layer;
      if (layer >= 0 && layer < 32 && !(cam.cullingMask & (1 << layer))) continue;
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

  GLuint UiTexture(const ui::UiTextureRef& ref) {
    if (ref.source == ui::UiTextureSource::RenderTexture) {
      auto it = targets.find(ref.id);
      return it == targets.end() ? whiteTexture : it->second.texture;
    }
#ifdef WC_HAS_UI
    if (ref.source == ui::UiTextureSource::Registry) {
      auto& registry = ui::UiTextureRegistry::Global();
      const ui::UiTexture* t = registry.Find(ref.id);
      const std::size_t pixelCount = t ? static_cast<std::size_t>(t->width) * static_cast<std::size_t>(t->height) : 0;
      if (!t || t->width <= 0 || t->height <= 0 || t->pixels.size() != pixelCount * ui::BytesPerPixel(t->format))
        return whiteTexture;
      GpuUiTexture& g = uiTextures[ref.id];
      if (t->externalImage != 0) return ExternalUiTexture(g, *t);
      if (g.version != t->version || !g.texture) {
        if (g.texture) glDeleteTextures(1, &g.texture);
        const std::uint8_t* rgba = t->pixels.data();
        if (t->format == ui::UiPixelFormat::Coverage8) {
          // Sent as white with the coverage in the alpha: one texture format, one shader variant, for all the UI.
          expanded.resize(pixelCount * 4);
          for (std::size_t i = 0; i < pixelCount; ++i) {
            std::uint8_t* p = &expanded[i * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = t->pixels[i];
          }
          rgba = expanded.data();
        }
        g.texture = MakeTexture(t->width, t->height, rgba, t->linearFilter, false);
        g.version = t->version;
      }
      return g.texture;
    }
#endif
    return whiteTexture;
  }

#ifdef WC_HAS_UI
  // A picture the page holds: copied into the texture each time it changes. Until the page has one, the
  // texture shows the registry's pixels.
  GLuint ExternalUiTexture(GpuUiTexture& g, const ui::UiTexture& t) {
    if (!g.texture) g.texture = MakeTexture(t.width, t.height, t.pixels.data(), t.linearFilter, false);
    if (g.version != t.version) {
      BindTexture(g.texture);
      if (gl::UploadExternalImage(t.externalImage)) g.version = t.version;
    }
    return g.texture;
  }
#endif

  void PruneUiTextures() {
#ifdef WC_HAS_UI
    auto& registry = ui::UiTextureRegistry::Global();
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
#endif
  }

  void DrawUi(const ui::UiDrawList& list, int fbWidth, int fbHeight) {
    PruneUiTextures();
    ForgetBindings();  // a deleted texture's name may come back for a new one
    if (list.quads.empty()) return;
    float sw = list.screenSize.x > 0 ? list.screenSize.x : static_cast<float>(fbWidth);
    float sh = list.screenSize.y > 0 ? list.screenSize.y : static_cast<float>(fbHeight);
    float sx = static_cast<float>(fbWidth) / sw, sy = static_cast<float>(fbHeight) / sh;
    Matrix4x4 ortho = Matrix4x4::Ortho(0, sw, 0, sh, -1, 1);
    // Consecutive quads with the same texture and clip draw together; order is kept. Every run's vertices go
    // up in one buffer upload.
    struct Run {
      GLint first;
      GLsizei count;
      const ui::UiQuad* quad;
    };
    std::vector<Run> runs;
    std::vector<SpriteGpuVertex> gpu;
    gpu.reserve(list.quads.size() * 6);
    std::size_t i = 0;
    while (i < list.quads.size()) {
      const ui::UiQuad& first = list.quads[i];
      auto start = static_cast<GLint>(gpu.size());
      std::size_t j = i;
      while (j < list.quads.size() && list.quads[j].texture == first.texture &&
             list.quads[j].scissor == first.scissor) {
        const ui::UiQuad& q = list.quads[j];
        for (int k : {0, 1, 2, 0, 2, 3}) {
          const ui::UiVertex& v = q.v[k];
          gpu.push_back({v.position.x, v.position.y, 0, v.uv.x, v.uv.y, v.color.r, v.color.g, v.color.b, v.color.a});
        }
        ++j;
      }
      runs.push_back({start, static_cast<GLsizei>(gpu.size()) - start, &first});
      i = j;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, fbWidth, fbHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    UseProgram(sprite.program);
    glUniformMatrix4fv(sprite.uViewProj, 1, GL_FALSE, ortho.m);
    glActiveTexture(GL_TEXTURE0);
    BindVertexArray(spriteVao);
    UploadSprites(gpu);
    int scissor = -2;
    for (const Run& run : runs) {
      const ui::UiQuad& first = *run.quad;
      int want = first.scissor >= 0 && static_cast<std::size_t>(first.scissor) < list.scissors.size() ? first.scissor
                                                                                                    : -1;
      if (want != scissor) {
        if (want >= 0) {
          const ui::UiScissor& s = list.scissors[static_cast<std::size_t>(want)];
          glEnable(GL_SCISSOR_TEST);
          glScissor(static_cast<GLint>(std::floor(s.x * sx)), static_cast<GLint>(std::floor(s.y * sy)),
                    static_cast<GLsizei>(std::max(0.0f, std::ceil(s.width * sx))),
                    static_cast<GLsizei>(std::max(0.0f, std::ceil(s.height * sy))));
        } else {
          glDisable(GL_SCISSOR_TEST);
        }
        scissor = want;
      }
      BindTexture(UiTexture(first.texture));
      glDrawArrays(GL_TRIANGLES, run.first, run.count);
      ++stats.drawCalls;
      stats.triangles += static_cast<int>(run.count / 3);
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
  }

  // At most one frame queued behind the one being drawn. Without a present that waits (an offscreen surface
  // swaps as a no-op), a software rasteriser would otherwise pile up every submitted frame in memory.
  void ThrottleFrames() {
    // A browser paces the frames itself, and WebGL allows no wait on a fence.
    if (gl::kWebGl) return;
    if (frameFence) {
      glClientWaitSync(frameFence, GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000);
      glDeleteSync(frameFence);
    }
    frameFence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
  }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

bool Renderer::Initialize(const std::filesystem::path& programCacheFolder) {
  return impl_->Initialize(programCacheFolder);
}
bool Renderer::initialized() const { return impl_->ready; }
const RenderStats& Renderer::lastFrameStats() const { return impl_->stats; }

void Renderer::RenderFrame(Engine& engine, int pixelWidth, int pixelHeight, const ui::UiDrawList* ui) {
  Impl& r = *impl_;
  if (!r.ready) return;
  r.stats = {};
  float time = static_cast<float>(engine.time());
  r.SyncRenderTargets();
  r.ForgetBindings();
  r.Collect(engine);
  bool screenCleared = false;
  for (Camera* cam : r.cameras) {
    if (!cam->targetTexture && !screenCleared && cam->clearFlags != CameraClearFlags::SolidColor) {
      // The first camera on the screen starts from a clean buffer whatever it asks.
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glClearColor(0, 0, 0, 1);
      glDepthMask(GL_TRUE);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (!cam->targetTexture) screenCleared = true;
    r.DrawCamera(*cam, pixelWidth, pixelHeight, time);
  }
  if (!screenCleared) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, pixelWidth, pixelHeight);
    glClearColor(0.08f, 0.09f, 0.12f, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  if (ui) r.DrawUi(*ui, pixelWidth, pixelHeight);
  r.BindVertexArray(0);
  r.ThrottleFrames();
  if (++r.frame % 120 == 0) r.PruneMeshes();
}

std::vector<std::uint8_t> Renderer::ReadPixels(int pixelWidth, int pixelHeight) const {
  std::vector<std::uint8_t> out;
  if (!impl_->ready || pixelWidth <= 0 || pixelHeight <= 0) return out;
  out.resize(static_cast<std::size_t>(pixelWidth) * static_cast<std::size_t>(pixelHeight) * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, pixelWidth, pixelHeight, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
  return out;
}

}  // namespace wc
