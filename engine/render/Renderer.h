#pragma once
// Draws the scenes of the running engine with OpenGL 3.3 core or OpenGL ES 3.0 (the shaders are written for
// both): every camera by depth (render-texture cameras first), opaque meshes, transparent meshes far to near,
// particles and trails, then the UI's draw list over everything. What there is to draw comes from the lists
// components join while enabled (RenderScene.h). Needs a current GL context; the platform module makes one.
// This header is free of GL so that anything may include it.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/ViewFit.h"

namespace wc {

class Engine;
namespace ui {
struct UiDrawList;
}

struct RenderStats {
  int drawCalls = 0;
  int triangles = 0;
  int cameras = 0;
  int keptDraws = 0;  // opaque draws that came from the kept picture of the still scenery instead
};

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Compiles the shaders for the current context. False (and an error line) when the context cannot serve.
  // With a folder, linked programs are kept there and later runs load them instead of compiling.
  bool Initialize(const std::filesystem::path& programCacheFolder = {});
  bool initialized() const;
  // Draws nothing with the UI's pipeline. A driver that builds its pipelines when they are first drawn with
  // (a software rasteriser compiles each one to machine code, tens of milliseconds on a cold start) has then
  // built the first frame's; run where that work overlaps other start-up work. Safe before any frame.
  void PrimeUiPipeline();
  // Whether a screen camera's opaque draws that stay unchanged are drawn once into a picture of their own and
  // copied in at the start of its later passes (what moves is drawn over the copy; the frame is the same).
  // On by default only where pixels are shaded in software (llvmpipe, softpipe, SwiftShader): there a copy of
  // the screen costs about half of shading it once, while a GPU shades the scenery for less than the copy's
  // memory traffic, and the picture takes two more screens of memory.
  void SetKeepsStillScenery(bool keep);
  bool keepsStillScenery() const;
  // Draws one frame into the default framebuffer of `pixelWidth` x `pixelHeight`. `ui` may be null.
  void RenderFrame(Engine& engine, int pixelWidth, int pixelHeight, const ui::UiDrawList* ui);
  // The same into `view` of a larger framebuffer; the rest of it is cleared as bars.
  void RenderFrame(Engine& engine, const ViewRect& view, int framebufferWidth, int framebufferHeight,
                   const ui::UiDrawList* ui);
  // The default framebuffer as RGBA rows, bottom row first (call before the buffers are swapped).
  std::vector<std::uint8_t> ReadPixels(int pixelWidth, int pixelHeight) const;
  const RenderStats& lastFrameStats() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace wc
