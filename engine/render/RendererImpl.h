#pragma once
// The renderer's insides, shared by the files that each keep one part of a frame: ShaderPrograms.cpp (shader
// programs, kept as driver binaries between runs), GpuResources.cpp (meshes, textures, render targets and the
// UI's textures on the GPU), ScenePass.cpp (what the cameras see), UiPass.cpp (the UI's draw list over it);
// Renderer.cpp sets the context up and runs a frame. It names GL: only those files include it.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Math.h"
#include "engine/render/GlApi.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ProgramBinaryCache.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiDrawList.h"

namespace wc {

namespace ui {
struct UiTexture;
}

class Camera;
class Light;
class MeshRenderer;
class WorldDrawable;
struct SpriteBatch;

namespace render_detail {

struct GpuMesh {
  std::weak_ptr<const Mesh> source;
  std::uint64_t version = ~0ull;
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  GLenum indexType = GL_UNSIGNED_INT;
  Bounds bounds;  // of the positions, in the mesh's own space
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
  bool kept = false;  // already in the picture, copied in from the still scenery (SceneryCache.cpp)
};

// An opaque draw as a camera pass made it: everything its pixels depend on, so two frames' can be compared.
struct StillDraw {
  const MeshRenderer* renderer = nullptr;
  Matrix4x4 model;
  Color baseColor;
  GLuint texture = 0;
  int shading = 0;
  bool vertexColors = false;
  std::uint64_t mesh = 0, meshVersion = 0;
  int stillFrames = 0;  // frames in a row it has been drawn just so
};

// What else a camera pass's opaque picture depends on.
struct PassKey {
  Matrix4x4 viewProj;
  Vector3 cameraPosition, toLight, lightColor, ambient;
  Color background;
  int width = 0, height = 0;
};

// The opaque draws of a screen camera that stay as they were, drawn once into a picture of their own (colour
// and depth) and copied into the screen at the start of each pass while they and the camera stay put; what
// moves is drawn over them as before. A software rasteriser copies a screen far faster than it shades one.
struct SceneryCache {
  GLuint fbo = 0, colour = 0, depth = 0;
  int width = 0, height = 0;
  bool refused = false;  // the driver would not copy it to the screen: every pass draws everything
  bool checked = false;  // the first copy was checked for an error
  const Camera* camera = nullptr;  // the pass the lists below follow
  PassKey pass;
  int passStillFrames = 0;
  std::vector<StillDraw> seen, seeing;  // the pass's opaque draws, last frame's and this frame's, by renderer
  bool holds = false;                   // the picture holds `held` as drawn with `heldPass`
  PassKey heldPass;
  std::vector<StillDraw> held;  // by renderer
};

// A scene list entry with its place in the scenes' order (see Collect).
struct SceneKey {
  int scene;
  std::uint64_t object;
  std::size_t component;
  Behaviour* item;
};

struct SpriteGpuVertex {
  float x, y, z, u, v, r, g, b, a;
};

}  // namespace render_detail

// The GPU records are the renderer's own vocabulary; its parts use them unqualified.
using namespace render_detail;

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
  std::vector<std::uint8_t> expanded;  // a coverage texture as RGBA on its way to WebGL (no swizzles there)
  std::uint64_t uiGeneration = ~0ull;
  RenderStats stats;
  int frame = 0;

  ProgramBinaryCache binaries;
  bool binariesUsable = false;  // a cache folder was given and the context hands out program binaries
  // Mesa builds its GLSL compiler's library of built-in functions (~6 MiB) at a context's first compile and
  // keeps it until told the compiler may go: a frame that compiled a program from source says so at its end.
  bool canReleaseCompiler = false;
  bool compiledFromSource = false;
  std::string driverIdentity;

  // Per-frame scene lists, kept between frames so a steady frame allocates nothing.
  std::vector<SceneKey> sceneKeys;
  std::vector<DrawItem> opaque, transparent, over;
  std::vector<Camera*> cameras;
  std::vector<const MeshRenderer*> renderers;
  std::vector<const WorldDrawable*> drawables;
  const Light* light = nullptr;

  // ------------------------------------------------------------ programs (ShaderPrograms.cpp)

  GLuint BuildProgram(const char* vs, const char* fs, const std::string& defines = {});
  // A program from an earlier run's binary, or 0 (none kept, or the driver refuses it: then it is built anew).
  GLuint LoadCachedProgram(const std::string& key);
  void StoreProgram(GLuint p, const std::string& key);
  // The lit program for a shading and texture use; null (after one error line) when it does not build.
  LitProgram* Lit(Shading shading, bool textured);

  // ------------------------------------------------------------ bindings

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

  // ------------------------------------------------------------ GPU resources (GpuResources.cpp)

  GLuint MakeTexture(int w, int h, const std::uint8_t* rgba, bool linear, bool repeat);
  GLuint MakeCoverageTexture(int w, int h, const std::uint8_t* coverage, bool linear);
  GLuint CoverageTexture(const ui::UiTexture& t);
  void SetSampling(bool linear, bool repeat);  // of the bound texture
  GpuMesh* Upload(const std::shared_ptr<const Mesh>& mesh);
  void PruneMeshes();
  GLuint FileTexture(const std::string& name);
  void SyncRenderTargets();
  // Sends a frame's sprite vertices in one buffer upload; draws then take ranges of it.
  void UploadSprites(const std::vector<SpriteGpuVertex>& v);
  GLuint UiTexture(const ui::UiTextureRef& ref);
  GLuint ExternalUiTexture(GpuUiTexture& g, const ui::UiTexture& t);
  void PruneUiTextures();

  // ------------------------------------------------------------ the scene pass (ScenePass.cpp)

  void Collect(Engine& engine);
  void DrawCamera(Camera& cam, int fbWidth, int fbHeight, float time);

  // The camera pass's view and light, given to each lit variant the first time the pass draws with it.
  struct PassUniforms {
    Matrix4x4 viewProj;
    float time = 0;
    Vector3 cameraPosition, toLight, lightColor, ambient;
  } pass;

  void DrawMesh(const DrawItem& item);
  void DrawSprites(Camera& cam, const Matrix4x4& viewProj);

  // ------------------------------------------------------------ the still scenery (SceneryCache.cpp)

  SceneryCache scenery;
  bool keepStillScenery = false;  // see Renderer::SetKeepsStillScenery
  // For a screen camera that clears to `background`, with `pass` and `opaque` made: brings the kept picture up
  // to date if it can, copies it into the view of `w` x `h` (bound, viewport set) and marks the opaque draws it
  // holds `kept`. False when the pass is to be cleared and drawn whole.
  bool CopyStillScenery(const Camera& cam, Color background, int w, int h);
  void ForgetStillScenery();

  // ------------------------------------------------------------ the UI pass (UiPass.cpp)

  void DrawUi(const ui::UiDrawList& list, int fbWidth, int fbHeight);
  // Consecutive UI quads with the same texture and clip, drawn together: one range of `uiVertices`.
  struct UiRun {
    GLint first;
    GLsizei count;
    const ui::UiQuad* quad;
  };
  // Kept between frames, so a steady frame with UI allocates nothing.
  std::vector<UiRun> uiRuns;
  std::vector<SpriteGpuVertex> uiVertices;
  // The state of every UI draw: the sprite program, blending, no depth, the sprite vertices.
  void UseUiPipeline(const Matrix4x4& viewProj);
  void PrimeUiPipeline();

  // ------------------------------------------------------------ the bars (BarsPass.cpp)

  // Paints the window outside `view`; kept vertices, so a steady frame allocates nothing.
  void DrawBars(const ViewRect& view, int fbWidth, int fbHeight);
  std::vector<SpriteGpuVertex> barVertices;

  // The game's view inside the window (Renderer::RenderFrame); the screen passes draw into it.
  int viewX = 0, viewY = 0;
  bool clipToView = false;  // the view is less than the window: clears keep to it
  // glViewport of the view, `width` x `height`; with `clipClears` also a scissor, which the caller ends.
  void ScreenViewport(int width, int height, bool clipClears);

  // ------------------------------------------------------------ the frame (Renderer.cpp)

  bool Initialize(const std::filesystem::path& programCacheFolder);
  // At most one frame queued behind the one being drawn. Without a present that waits (an offscreen surface
  // swaps as a no-op), a software rasteriser would otherwise pile up every submitted frame in memory.
  void ThrottleFrames();
};

}  // namespace wc
