// The renderer: it sets the context up and runs a frame, the scene pass then the UI pass (see RendererImpl.h).
#include "engine/render/Renderer.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/GlApi.h"
#include "engine/render/RendererImpl.h"
#include "engine/render/Shaders.h"

namespace wc {
namespace {

// Mesa's and Chromium's software rasterisers, by the renderer names they give.
bool ShadesInSoftware(const char* renderer) {
  const std::string name = renderer ? renderer : "";
  for (const char* software : {"llvmpipe", "softpipe", "SwiftShader"}) {
    if (name.find(software) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

bool Renderer::Impl::Initialize(const std::filesystem::path& programCacheFolder) {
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
  // WebGL has no call for it; desktop GL from 4.1 or with the ES 2 compatibility extension.
  canReleaseCompiler = !gl::kWebGl && (gles || version >= 41 || gl::HasExtension("GL_ARB_ES2_compatibility"));
  // The driver's strings key the stored programs and say whether it shades in software. A browser answers
  // each with a round trip to its GPU process and masks the renderer's name, so a page asks none of them.
  if (!gl::kWebGl) {
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    keepStillScenery = ShadesInSoftware(renderer);
    if (binariesUsable) {
      for (GLenum name : {GL_VENDOR, GL_RENDERER, GL_VERSION, GL_SHADING_LANGUAGE_VERSION}) {
        const auto* text = name == GL_RENDERER ? renderer : reinterpret_cast<const char*>(glGetString(name));
        driverIdentity += text ? text : "?";
        driverIdentity += '\n';
      }
    }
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

void Renderer::Impl::ThrottleFrames() {
  // A browser paces the frames itself, and WebGL allows no wait on a fence.
  if (gl::kWebGl) return;
  if (frameFence) {
    glClientWaitSync(frameFence, GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000);
    glDeleteSync(frameFence);
  }
  frameFence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  glFlush();
}


Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

bool Renderer::Initialize(const std::filesystem::path& programCacheFolder) {
  return impl_->Initialize(programCacheFolder);
}
bool Renderer::initialized() const { return impl_->ready; }
void Renderer::PrimeUiPipeline() {
  if (impl_->ready) impl_->PrimeUiPipeline();
}
const RenderStats& Renderer::lastFrameStats() const { return impl_->stats; }
void Renderer::SetKeepsStillScenery(bool keep) {
  if (!keep && impl_->ready) {
    impl_->ForgetStillScenery();
    impl_->scenery.camera = nullptr;
  }
  impl_->keepStillScenery = keep;
}
bool Renderer::keepsStillScenery() const { return impl_->keepStillScenery; }

void Renderer::RenderFrame(Engine& engine, int pixelWidth, int pixelHeight, const ui::UiDrawList* ui) {
  RenderFrame(engine, ViewRect{0, 0, pixelWidth, pixelHeight}, pixelWidth, pixelHeight, ui);
}

void Renderer::RenderFrame(Engine& engine, const ViewRect& view, int framebufferWidth, int framebufferHeight,
                           const ui::UiDrawList* ui) {
  Impl& r = *impl_;
  if (!r.ready) return;
  r.stats = {};
  const int pixelWidth = view.width, pixelHeight = view.height;
  r.viewX = view.x;
  r.viewY = view.y;
  r.clipToView = view.x != 0 || view.y != 0 || view.width != framebufferWidth || view.height != framebufferHeight;
  if (r.clipToView) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, framebufferWidth, framebufferHeight);
    glClearColor(0.07f, 0.11f, 0.16f, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    r.ForgetBindings();
    r.DrawBars(view, framebufferWidth, framebufferHeight);
  }
  float time = static_cast<float>(engine.time());
  r.SyncRenderTargets();
  r.ForgetBindings();
  r.Collect(engine);
  bool screenCleared = false;
  for (Camera* cam : r.cameras) {
    if (!cam->targetTexture && !screenCleared && cam->clearFlags != CameraClearFlags::SolidColor) {
      // The first camera on the screen starts from a clean buffer whatever it asks.
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      r.ScreenViewport(pixelWidth, pixelHeight, true);
      glClearColor(0, 0, 0, 1);
      glDepthMask(GL_TRUE);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glDisable(GL_SCISSOR_TEST);
    }
    if (!cam->targetTexture) screenCleared = true;
    r.DrawCamera(*cam, pixelWidth, pixelHeight, time);
  }
  if (!screenCleared) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    r.ScreenViewport(pixelWidth, pixelHeight, true);
    glClearColor(0.08f, 0.09f, 0.12f, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  }
  if (ui) r.DrawUi(*ui, pixelWidth, pixelHeight);
  r.BindVertexArray(0);
  // Programs are built in bursts (the first frame, a scene's first look of a kind): the next burst rebuilds
  // the compiler's library (~5 ms), and the memory meanwhile serves the rest of the run.
  if (r.compiledFromSource && r.canReleaseCompiler) glReleaseShaderCompiler();
  r.compiledFromSource = false;
  r.ThrottleFrames();
  if (++r.frame % 120 == 0) r.PruneMeshes();
}

void Renderer::Impl::ScreenViewport(int width, int height, bool clipClears) {
  glViewport(viewX, viewY, width, height);
  if (clipClears && clipToView) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(viewX, viewY, width, height);
  }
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
