#include "engine/platform/Display.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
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

  ~Impl() {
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
    Screen::SetSize(pixelW, pixelH, ratio);
#ifdef WC_HAS_UI
    Context::Current().Get<ui::UiSystem>().SetScreenSize(pixelW, pixelH);
#endif
  }

  // Window points (y down) to pixels (y up).
  Vector2 ToPixels(float x, float y) const {
    float sx = windowW > 0 ? static_cast<float>(pixelW) / static_cast<float>(windowW) : 1.0f;
    float sy = windowH > 0 ? static_cast<float>(pixelH) / static_cast<float>(windowH) : 1.0f;
    return {x * sx, static_cast<float>(pixelH) - y * sy};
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
    if (paused == value || !Engine::HasCurrent()) return;
    paused = value;
    Engine::Current().NotifyPause(value);
  }

  void WriteScreenshot() {
    const std::filesystem::path dir = options.screenshotDir ? *options.screenshotDir : options.keyScreenshotDir;
    if (dir.empty()) {
      Log::Warning("No screenshot folder was given (--screenshot DIR); F12 does nothing");
      return;
    }
    auto pixels = renderer.ReadPixels(pixelW, pixelH);
    auto path = NextScreenshotPath(dir, sceneName);
    if (WriteScreenshotPng(path, pixelW, pixelH, pixels)) written.push_back(path);
  }
};

Display::Display() : impl_(std::make_unique<Impl>()) {}
Display::~Display() = default;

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
  d.offscreen = offscreen;
  int w = options.width > 0 ? options.width : Screen::kDefaultWidth;
  int h = options.height > 0 ? options.height : Screen::kDefaultHeight;
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen && !offscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;

  // Desktop GL 3.3 core first, then GLES 3.0 (the phone profile, which the shaders also serve). WebGL 2 is
  // GLES 3.0.
#ifdef __EMSCRIPTEN__
  constexpr bool kProfiles[] = {true};
#else
  constexpr bool kProfiles[] = {false, true};
#endif
  for (bool gles : kProfiles) {
    SetContextAttributes(gles);
    d.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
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
  d.UpdateSize();
  d.lastFrame = std::chrono::steady_clock::now();
  Log::Info("Display open: " + std::to_string(d.pixelW) + "x" + std::to_string(d.pixelH) + " pixels" +
            (offscreen ? " (offscreen)" : ""));
  return display;
}

void Display::PollEvents() {
  Impl& d = *impl_;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        if (Engine::HasCurrent()) Engine::Current().RequestQuit();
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
          case SDL_WINDOWEVENT_FOCUS_LOST:
            d.SetPaused(true);
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            d.SetPaused(false);
            break;
#endif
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
          d.mouseDown = true;
          d.Pointer(PointerEvent::Kind::Down, 0, d.ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && d.mouseDown) {
          d.mouseDown = false;
          d.Pointer(PointerEvent::Kind::Up, 0, d.ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        }
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID) {
          d.Pointer(PointerEvent::Kind::Move, 0, d.ToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        }
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        auto kind = e.type == SDL_FINGERDOWN ? PointerEvent::Kind::Down
                    : e.type == SDL_FINGERUP ? PointerEvent::Kind::Up
                                             : PointerEvent::Kind::Move;
        // Finger coordinates are 0..1 across the window, y down.
        Vector2 p{e.tfinger.x * static_cast<float>(d.pixelW), (1.0f - e.tfinger.y) * static_cast<float>(d.pixelH)};
        d.Pointer(kind, 1 + static_cast<int>(e.tfinger.fingerId & 0x3fffffff), p);
        break;
      }
      default:
        break;
    }
  }
}

void Display::Present() {
  Impl& d = *impl_;
  if (!Engine::HasCurrent()) return;
  const ui::UiDrawList* ui = d.uiSource ? d.uiSource() : nullptr;
#ifdef WC_HAS_UI
  if (!d.uiSource) ui = &Context::Current().Get<ui::UiSystem>().drawList();
#endif
  d.renderer.RenderFrame(Engine::Current(), d.pixelW, d.pixelH, ui);
  // Read back before the swap: afterwards the back buffer's contents are undefined.
  if (d.screenshotPending) {
    d.screenshotPending = false;
    d.WriteScreenshot();
  }
  SDL_GL_SwapWindow(d.window);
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

void Display::SetUiDrawListSource(std::function<const ui::UiDrawList*()> source) { impl_->uiSource = std::move(source); }
void Display::SetPointerListener(std::function<void(const PointerEvent&)> listener) {
  impl_->pointerListener = std::move(listener);
}
void Display::RequestScreenshot() { impl_->screenshotPending = true; }
const std::vector<std::filesystem::path>& Display::screenshotsWritten() const { return impl_->written; }
Renderer& Display::renderer() { return impl_->renderer; }
int Display::pixelWidth() const { return impl_->pixelW; }
int Display::pixelHeight() const { return impl_->pixelH; }
bool Display::offscreen() const { return impl_->offscreen; }

}  // namespace wc
