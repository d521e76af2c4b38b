#include "engine/platform/Display.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/ContextLoan.h"
#include "engine/platform/SdlSubsystems.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/Screenshot.h"
#ifdef WC_HAS_UI
#include "engine/ui/PointerInput.h"
#include "engine/ui/UiSystem.h"
#endif
#ifdef __EMSCRIPTEN__
#include "engine/platform/web/CanvasSize.h"
#include "engine/platform/web/PageEvents.h"
#endif

namespace wc {
namespace {

bool HasDisplayServer() {
#ifdef __EMSCRIPTEN__
  return true;  // the page's canvas
#else
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
#endif
}

void SetContextAttributes(bool gles) {
  SDL_GL_ResetAttributes();
  if (gles) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  } else {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  }
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
#ifdef __EMSCRIPTEN__
  // An opaque canvas: the page never shows through where the UI leaves alpha below 1, and the browser's
  // compositor need not blend it.
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
#else
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
#endif
}

}  // namespace

struct Display::Impl {
  DisplayOptions options;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  Renderer renderer;
  bool offscreen = false;
  bool paused = false;
  bool screenshotPending = false;
  bool presented = false;
  std::string sceneName = "frame";
  int pixelW = 0, pixelH = 0, windowW = 0, windowH = 0;
  std::function<const ui::UiDrawList*()> uiSource;
  std::function<void(const PointerEvent&)> pointerListener;
  std::vector<std::filesystem::path> written;
  std::chrono::steady_clock::time_point lastFrame = std::chrono::steady_clock::now();
  bool mouseDown = false;
  Vector2 mouseAt;                        // the mouse's last position, for a release the window never saw
  std::map<int, Vector2> fingersDown;     // held fingers by pointer id
  ViewRect view;
  bool redraw = false;                    // draw one frame while suspended (the window was uncovered)
  double period = 1.0 / 60.0;
  std::int64_t framesDrawn = 0;
  std::chrono::steady_clock::time_point opened = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point nextFrame = std::chrono::steady_clock::now();
  // Declared after the context and the renderer, so it is taken back before they go.
  ContextLoan loan;

  ~Impl() {
    loan.Reclaim();
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    QuitSdlSubsystem(SDL_INIT_VIDEO);
  }

  void UpdateSize() {
    SDL_GetWindowSize(window, &windowW, &windowH);
    SDL_GL_GetDrawableSize(window, &pixelW, &pixelH);
    if (pixelW <= 0 || pixelH <= 0) {
      pixelW = windowW;
      pixelH = windowH;
    }
    float ratio = windowW > 0 ? static_cast<float>(pixelW) / static_cast<float>(windowW) : 1.0f;
    // The game sees its view as the screen; the bars around it are the window's, not the game's.
    view = FitView(pixelW, pixelH, options.aspects);
    Screen::SetSize(view.width, view.height, ratio);
#ifdef WC_HAS_UI
    Context::Current().Get<ui::UiSystem>().SetScreenSize(view.width, view.height);
#endif
    redraw = true;
  }

  void UpdatePeriod() {
    int rate = options.maxFramesPerSecond;
    if (rate <= 0) {
      SDL_DisplayMode mode;
      int index = window ? SDL_GetWindowDisplayIndex(window) : 0;
      if (SDL_GetCurrentDisplayMode(index < 0 ? 0 : index, &mode) == 0) rate = mode.refresh_rate;
    }
    period = 1.0 / (rate > 0 ? rate : 60);
  }

  // Window points (y down) to the view's pixels (y up).
  Vector2 ToPixels(float x, float y) const {
    float sx = windowW > 0 ? static_cast<float>(pixelW) / static_cast<float>(windowW) : 1.0f;
    float sy = windowH > 0 ? static_cast<float>(pixelH) / static_cast<float>(windowH) : 1.0f;
    return {x * sx - static_cast<float>(view.x), static_cast<float>(pixelH) - y * sy - static_cast<float>(view.y)};
  }

  // A window that loses the focus or goes away mid-drag never hears the release: end the drag here, so the
  // next press starts a new one instead of meeting a pointer still held.
  void ReleaseHeldPointers() {
    if (mouseDown) {
      mouseDown = false;
      Pointer(PointerEvent::Kind::Up, 0, mouseAt);
    }
    auto held = std::move(fingersDown);
    fingersDown.clear();
    for (const auto& [id, at] : held) Pointer(PointerEvent::Kind::Up, id, at);
  }

  // Mouse is pointer 0 here and -1 for the UI; fingers are 1.. here and 0.. for the UI.
  void Pointer(PointerEvent::Kind kind, int id, Vector2 position) {
    if (pointerListener) pointerListener(PointerEvent{kind, id, position});
#ifdef WC_HAS_UI
    int uiId = id == 0 ? -1 : id - 1;
    switch (kind) {
      case PointerEvent::Kind::Down: ui::PointerInput::Down(uiId, position); break;
      case PointerEvent::Kind::Move: ui::PointerInput::Move(uiId, position); break;
      case PointerEvent::Kind::Up: ui::PointerInput::Up(uiId, position); break;
    }
#endif
  }

  void SetPaused(bool value) {
    if (value) ReleaseHeldPointers();
    if (paused == value || !Context::HasInCurrent<Engine>()) return;
    paused = value;
    if (!value) redraw = true;
    Context::Current().Get<Engine>().NotifyPause(value);
  }

  void WriteScreenshot(const std::vector<double>& dueTimes) {
    const std::filesystem::path dir = options.screenshotDir ? *options.screenshotDir : options.keyScreenshotDir;
    if (dir.empty()) {
      Log::Warning("No screenshot folder was given (--screenshot DIR); F12 does nothing");
      return;
    }
    auto pixels = renderer.ReadPixels(pixelW, pixelH);
    if (screenshotPending) {
      auto path = NextScreenshotPath(dir, sceneName);
      if (WriteScreenshotPng(path, pixelW, pixelH, pixels)) written.push_back(path);
    }
    for (double at : dueTimes) {
      auto path = TimedScreenshotPath(dir, at, sceneName);
      if (WriteScreenshotPng(path, pixelW, pixelH, pixels)) written.push_back(path);
    }
  }

  // The times of `screenshotTimes` that this frame reaches, in order.
  std::vector<double> TakeDueTimes(double now) {
    std::vector<double> due;
    while (nextTime < options.screenshotTimes.size() && options.screenshotTimes[nextTime] <= now + 1e-6) {
      due.push_back(options.screenshotTimes[nextTime++]);
    }
    return due;
  }
  std::size_t nextTime = 0;
};

Display::Display() : impl_(std::make_unique<Impl>()) {}

Display::~Display() {
  if (impl_->framesDrawn == 0) return;
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - impl_->opened).count();
  char rate[32];
  std::snprintf(rate, sizeof rate, "%.1f", seconds > 0 ? impl_->framesDrawn / seconds : 0.0);
  char open[32];
  std::snprintf(open, sizeof open, "%.1f", seconds);
  Log::Info("Display closed: " + std::to_string(impl_->framesDrawn) + " frames drawn in " + open + " s (" + rate +
            " a second)");
}

std::unique_ptr<Display> Display::Create(const DisplayOptions& options) {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  bool offscreen = options.offscreen || (driver && std::string(driver) == "offscreen") ||
                   (!driver && !HasDisplayServer());
  if (offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (offscreen && !options.offscreen && !driver) {
    // A player who starts the game on a machine without a desktop would otherwise wait for a window that never comes.
    Log::Warning("No display server found (DISPLAY and WAYLAND_DISPLAY are unset): drawing offscreen, no window "
                 "opens, until Ctrl-C; --headless plays without drawing, --frames N stops after N frames");
  }
  SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
  // Touch and mouse arrive as their own events; synthesised copies would double every tap.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (InitSdlSubsystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Error(std::string("The display cannot be opened: ") + SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<Display> display(new Display());
  Impl& d = *display->impl_;
  d.options = options;
  std::sort(d.options.screenshotTimes.begin(), d.options.screenshotTimes.end());
  d.offscreen = offscreen;
  int w = options.width > 0 ? options.width : Screen::kDefaultWidth;
  int h = options.height > 0 ? options.height : Screen::kDefaultHeight;
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#ifndef __EMSCRIPTEN__
  SDL_DisplayMode desktop;
  if (options.fullscreen && !offscreen && SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
    // Made at the desktop's size: without a window manager to honour the full-screen request, the window
    // keeps the size it was made with, and it must fill the screen all the same.
    w = desktop.w;
    h = desktop.h;
    x = y = 0;
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  } else if (SDL_Rect usable; !offscreen && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    // A window taller or wider than the desktop would be cut off by it: shrink it, keeping its shape.
    double k = std::min({1.0, static_cast<double>(usable.w) / w, static_cast<double>(usable.h) / h});
    w = std::max(1, static_cast<int>(std::floor(w * k)));
    h = std::max(1, static_cast<int>(std::floor(h * k)));
  }
#endif

  // Desktop GL 3.3 core first, then GLES 3.0 (the phone profile, which the shaders also serve). WebGL 2 is
  // GLES 3.0.
#ifdef __EMSCRIPTEN__
  constexpr bool kProfiles[] = {true};
#else
  constexpr bool kProfiles[] = {false, true};
#endif
  for (bool gles : kProfiles) {
    SetContextAttributes(gles);
    d.window = SDL_CreateWindow(options.title.c_str(), x, y, w, h, flags);
    if (!d.window) {
      Log::Error(std::string("The window cannot be opened: ") + SDL_GetError());
      return nullptr;
    }
    d.context = SDL_GL_CreateContext(d.window);
    if (d.context) break;
    Log::Warning(std::string(gles ? "No OpenGL ES 3.0 context: " : "No OpenGL 3.3 core context: ") + SDL_GetError());
    SDL_DestroyWindow(d.window);
    d.window = nullptr;
  }
  if (!d.context) {
    Log::Error("The display has no usable OpenGL context");
    return nullptr;
  }
  SDL_GL_MakeCurrent(d.window, d.context);
#ifdef __EMSCRIPTEN__
  // The browser's animation frames pace the loop; the canvas follows the page's layout.
  web::FollowCanvasBox(d.window);
#else
  // Offscreen surfaces report "not supported" here; nothing to do about it.
  if (SDL_GL_SetSwapInterval(offscreen ? 0 : 1) != 0 && !offscreen) SDL_GL_SetSwapInterval(0);
#endif
  if (!d.renderer.Initialize(options.programCacheDir)) return nullptr;
  // The first frame's pipeline is built on a worker while the game loads its first scene (a software
  // rasteriser compiles it to machine code when first drawn with, a large part of a cold start). Without a
  // worker the first frame builds it, as before.
  d.loan.Lend(d.window, d.context, [renderer = &d.renderer] { renderer->PrimeUiPipeline(); });
  d.UpdateSize();
  d.UpdatePeriod();
  d.lastFrame = d.nextFrame = std::chrono::steady_clock::now();
  std::string viewText;
  if (d.view.width != d.pixelW || d.view.height != d.pixelH) {
    viewText = ", the game's view " + std::to_string(d.view.width) + "x" + std::to_string(d.view.height);
  }
  Log::Info("Display open: " + std::to_string(d.pixelW) + "x" + std::to_string(d.pixelH) + " pixels" + viewText +
            (offscreen ? " (offscreen)" : ""));
  return display;
}

void Display::PollEvents() {
  Impl& d = *impl_;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        if (Context::HasInCurrent<Engine>()) Context::Current().Get<Engine>().RequestQuit();
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        d.SetPaused(true);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        d.SetPaused(false);
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
#ifndef __EMSCRIPTEN__
          // A page pauses when it is hidden (web::RunMainLoop), not when its frame loses the focus.
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN:
          case SDL_WINDOWEVENT_FOCUS_LOST:
            d.SetPaused(true);
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            d.SetPaused(false);
            break;
          case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            d.UpdatePeriod();
            break;
#endif
          case SDL_WINDOWEVENT_EXPOSED:
            d.redraw = true;
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESIZED:
            d.UpdateSize();
            break;
          default:
            break;
        }
        break;
      case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_F12 && !e.key.repeat) d.screenshotPending = true;
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
          // A press is also the window's way back from the background when no focus notice came.
          d.SetPaused(false);
          d.ReleaseHeldPointers();
          d.mouseDown = true;
          d.mouseAt = d.ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
          d.Pointer(PointerEvent::Kind::Down, 0, d.mouseAt);
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && d.mouseDown) {
          d.mouseDown = false;
          d.mouseAt = d.ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
          d.Pointer(PointerEvent::Kind::Up, 0, d.mouseAt);
        }
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID) {
          d.mouseAt = d.ToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
          if (!d.mouseDown && (e.motion.state & SDL_BUTTON_LMASK) &&
              (SDL_GetGlobalMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK)) {
            // SDL still counts the button held from before the window lost the focus (it never saw the
            // release), so it reports no press for the one the player makes now: take the held button as it.
            d.mouseDown = true;
            d.Pointer(PointerEvent::Kind::Down, 0, d.mouseAt);
          }
          d.Pointer(PointerEvent::Kind::Move, 0, d.mouseAt);
        }
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        auto kind = e.type == SDL_FINGERDOWN ? PointerEvent::Kind::Down
                    : e.type == SDL_FINGERUP ? PointerEvent::Kind::Up
                                             : PointerEvent::Kind::Move;
        // Finger coordinates are 0..1 across the window, y down.
        Vector2 p{e.tfinger.x * static_cast<float>(d.pixelW) - static_cast<float>(d.view.x),
                  (1.0f - e.tfinger.y) * static_cast<float>(d.pixelH) - static_cast<float>(d.view.y)};
        int id = 1 + static_cast<int>(e.tfinger.fingerId & 0x3fffffff);
        if (kind == PointerEvent::Kind::Up) {
          if (d.fingersDown.erase(id) == 0) break;  // released already, when the window went away
        } else {
          d.fingersDown[id] = p;
        }
        d.Pointer(kind, id, p);
        break;
      }
      default:
        break;
    }
  }
}

void Display::Present() {
  Impl& d = *impl_;
  if (!Context::HasInCurrent<Engine>()) return;
  std::vector<double> due = d.TakeDueTimes(Context::Current().Get<Engine>().unscaledFrameTime());
  // Nothing to show while suspended; a window uncovered meanwhile gets its picture back once.
  if (d.paused && !d.redraw && !d.screenshotPending && due.empty()) return;
  d.redraw = false;
  d.loan.Reclaim();
  const ui::UiDrawList* ui = d.uiSource ? d.uiSource() : nullptr;
#ifdef WC_HAS_UI
  if (!d.uiSource) ui = &Context::Current().Get<ui::UiSystem>().drawList();
#endif
  d.renderer.RenderFrame(Context::Current().Get<Engine>(), d.view, d.pixelW, d.pixelH, ui);
  // Read back before the swap: afterwards the back buffer's contents are undefined.
  if (d.screenshotPending || !due.empty()) {
    d.WriteScreenshot(due);
    d.screenshotPending = false;
  }
  SDL_GL_SwapWindow(d.window);
  ++d.framesDrawn;
  if (!d.presented) {
    d.presented = true;
    Log::Info("First frame drawn");
#ifdef __EMSCRIPTEN__
    web::NoteFirstFrameDrawn();
#endif
  }
}

void Display::OnSceneLoaded(Scene& scene) {
  impl_->sceneName = scene.name();
  if (impl_->options.screenshotDir) impl_->screenshotPending = true;
}

float Display::FrameSeconds() {
  auto now = std::chrono::steady_clock::now();
  float s = std::chrono::duration<float>(now - impl_->lastFrame).count();
  impl_->lastFrame = now;
  return s;
}

bool Display::suspended() const { return impl_->paused; }
double Display::framePeriod() const { return impl_->period; }
ViewRect Display::view() const { return impl_->view; }

void Display::WaitForNextFrame(double suspendedTick) {
#ifndef __EMSCRIPTEN__
  Impl& d = *impl_;
  using Clock = std::chrono::steady_clock;
  if (d.paused) {
    // Woken by the first event (a restore, a click, quitting), else a few times a second.
    SDL_WaitEventTimeout(nullptr, static_cast<int>(suspendedTick * 1000));
    d.nextFrame = Clock::now();
    return;
  }
  // Where the swap waits for the display this finds the frame due already; where it does not (no vsync), it
  // keeps the game at the display's rate. A late frame starts the count anew rather than hurrying to catch up.
  auto now = Clock::now();
  d.nextFrame += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(d.period));
  if (d.nextFrame <= now) {
    d.nextFrame = now;
    return;
  }
  std::this_thread::sleep_until(d.nextFrame);
#else
  (void)suspendedTick;
#endif
}

void Display::SetUiDrawListSource(std::function<const ui::UiDrawList*()> source) { impl_->uiSource = std::move(source); }
void Display::SetPointerListener(std::function<void(const PointerEvent&)> listener) {
  impl_->pointerListener = std::move(listener);
}
void Display::RequestScreenshot() { impl_->screenshotPending = true; }
const std::vector<std::filesystem::path>& Display::screenshotsWritten() const { return impl_->written; }
void Display::Hide() {
  if (impl_->window) SDL_HideWindow(impl_->window);
}

Renderer& Display::renderer() {
  impl_->loan.Reclaim();  // whoever takes the renderer draws with it on this thread
  return impl_->renderer;
}
int Display::pixelWidth() const { return impl_->pixelW; }
int Display::pixelHeight() const { return impl_->pixelH; }
bool Display::offscreen() const { return impl_->offscreen; }

}  // namespace wc
