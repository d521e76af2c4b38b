#pragma once
// The game's window (or an offscreen surface through EGL) with its GL context, as an engine module: it turns
// OS events into quit requests, pause notices and pointer events, draws every frame with the Renderer, takes
// screenshots and swaps. SDL stays inside Display.cpp.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/ViewFit.h"

namespace wc {

class Renderer;
namespace ui {
struct UiDrawList;
}

struct DisplayOptions {
  std::string title = "Wendlecove";
  int width = 540;  // window size in points; portrait by default (made smaller to fit a smaller desktop)
  int height = 960;
  bool fullscreen = false;
  // The aspects the game's view extends over; a window outside them gets bars (ViewFit.h).
  AspectRange aspects;
  // Frames per second at most when the swap does not wait for the display; 0 takes the display's rate
  // (60 Hz when it tells none).
  int maxFramesPerSecond = 0;
  // Writes <dir>/<scene>-<n>.png of the first frame of every scene that loads; F12 writes one more.
  std::optional<std::filesystem::path> screenshotDir;
  // And <dir>/at-<seconds>s-<scene>.png of the first frame drawn at or after each of these game seconds.
  std::vector<double> screenshotTimes;
  // Where F12 writes when no screenshotDir is given; empty: F12 writes nothing.
  std::filesystem::path keyScreenshotDir;
  // Draw without a window (SDL's offscreen driver); also chosen when there is no display to open one on.
  bool offscreen = false;
  // Where the renderer keeps its compiled shader programs between runs; empty keeps none.
  std::filesystem::path programCacheDir;
};

// One pointer change in pixels, x right, y up, origin at the bottom-left of the window.
struct PointerEvent {
  enum class Kind { Down, Move, Up };
  Kind kind = Kind::Down;
  int pointerId = 0;  // 0 for the mouse, 1.. for fingers
  Vector2 position;
};

class Display final : public EngineModule {
 public:
  // Opens the window and the GL context; null (and an error line) when that cannot be done.
  static std::unique_ptr<Display> Create(const DisplayOptions& options);
  ~Display() override;

  void PollEvents() override;
  void Present() override;
  void OnSceneLoaded(Scene& scene) override;

  // Wall-clock seconds since the previous call (the first call: since the display opened).
  float FrameSeconds();
  // The window is minimised, hidden or in the background: frames draw nothing, and the game's clock stands.
  bool suspended() const;
  // Between frames: waits until the next frame is due at the frame rate, or while suspended until the next
  // event (at most `suspendedTick` seconds, so queued work and due services still get their turn).
  void WaitForNextFrame(double suspendedTick = 0.25);
  double framePeriod() const;
  // The part of the window the game draws in (the rest are bars); pointers and the UI count from its corner.
  ViewRect view() const;
  // Where the UI's draw list of this frame comes from (default: the UI system's); drawn over the 3D scene.
  void SetUiDrawListSource(std::function<const ui::UiDrawList*()> source);
  // Sees every pointer change; the UI's PointerInput gets them anyway.
  void SetPointerListener(std::function<void(const PointerEvent&)> listener);
  // Writes a screenshot of the next presented frame (F12 calls this).
  void RequestScreenshot();
  const std::vector<std::filesystem::path>& screenshotsWritten() const;

  // Takes the window off the screen at once; the GL context stays until the display goes. The game hides it
  // when it quits, before the services' last network answers are waited for.
  void Hide();

  Renderer& renderer();
  int pixelWidth() const;
  int pixelHeight() const;
  bool offscreen() const;

 private:
  Display();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace wc
