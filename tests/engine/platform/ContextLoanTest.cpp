#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "engine/core/WorkQueue.h"
#include "engine/platform/ContextLoan.h"
#include "engine/platform/Display.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiDrawList.h"
#include "tests/support/TestWorld.h"

namespace wc::testing {
namespace {

// Restores the process's work mode when a test changes it.
struct WorkModeScope {
  explicit WorkModeScope(WorkMode mode) : before(WorkQueue::DefaultMode()) { WorkQueue::SetDefaultMode(mode); }
  ~WorkModeScope() { WorkQueue::SetDefaultMode(before); }
  WorkMode before;
};

// A context of its own, current on this thread, in an offscreen window.
struct OffscreenContext {
  OffscreenContext() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    window = SDL_CreateWindow("loan", 0, 0, 16, 16, SDL_WINDOW_OPENGL);
    if (window) context = SDL_GL_CreateContext(window);
  }
  ~OffscreenContext() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
};

struct LoanCase {
  WorkMode mode;
  bool lent;
};

class ContextLoanTest : public ::testing::TestWithParam<LoanCase> {};

TEST_P(ContextLoanTest, TheJobHasTheContextElsewhereAndTheCallerHasItBackAfterReclaim) {
  WorkModeScope mode(GetParam().mode);
  OffscreenContext gl;
  if (!gl.context) GTEST_SKIP() << "no offscreen GL on this machine";
  const auto caller = std::this_thread::get_id();
  std::optional<std::thread::id> ranOn;
  SDL_GLContext currentInJob = nullptr;
  ContextLoan loan;
  const bool lent = loan.Lend(gl.window, gl.context, [&] {
    ranOn = std::this_thread::get_id();
    currentInJob = SDL_GL_GetCurrentContext();
  });
  EXPECT_EQ(lent, GetParam().lent);
  EXPECT_EQ(loan.lent(), GetParam().lent);
  // While lent, the context is nobody's on this thread; not lent, it never left.
  EXPECT_EQ(SDL_GL_GetCurrentContext(), GetParam().lent ? nullptr : gl.context);
  loan.Reclaim();
  EXPECT_FALSE(loan.lent());
  EXPECT_EQ(SDL_GL_GetCurrentContext(), gl.context);
  if (GetParam().lent) {
    ASSERT_TRUE(ranOn.has_value());
    EXPECT_NE(*ranOn, caller);
    EXPECT_EQ(currentInJob, gl.context);
  } else {
    EXPECT_FALSE(ranOn.has_value());  // the main thread does that work itself when it comes to it
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, ContextLoanTest,
                         ::testing::Values(LoanCase{WorkMode::Threaded, true}, LoanCase{WorkMode::MainLoop, false}),
                         [](const auto& info) { return info.param.lent ? "Threaded" : "MainLoop"; });

// The UI's first frame, drawn by a display whose UI pipeline was built on a worker and by one that built
// nothing ahead: the same pixels.
std::vector<std::uint8_t> FirstUiFrame(WorkMode mode) {
  WorkModeScope scope(mode);
  DisplayOptions options;
  options.offscreen = true;
  options.width = 64;
  options.height = 48;
  auto display = Display::Create(options);
  if (!display) return {};
  ui::UiDrawList list;
  list.screenSize = {64, 48};
  auto quad = [&](float x0, float y0, float x1, float y1, Color c) {
    ui::UiQuad q;
    q.v[0] = {{x0, y0}, {0, 1}, c};
    q.v[1] = {{x1, y0}, {1, 1}, c};
    q.v[2] = {{x1, y1}, {1, 0}, c};
    q.v[3] = {{x0, y1}, {0, 0}, c};
    list.quads.push_back(q);
  };
  quad(0, 0, 64, 48, Color(0.2f, 0.4f, 0.8f, 1));
  quad(10.5f, 7.25f, 50, 40, Color(1, 0.5f, 0, 0.5f));
  TestWorld world;
  Renderer& renderer = display->renderer();
  renderer.RenderFrame(world.engine(), 64, 48, &list);
  return renderer.ReadPixels(64, 48);
}

TEST(ContextLoan, APrimedUiPipelineDrawsTheSamePixels) {
  std::vector<std::uint8_t> primed = FirstUiFrame(WorkMode::Threaded);
  if (primed.empty()) GTEST_SKIP() << "no offscreen GL on this machine";
  std::vector<std::uint8_t> plain = FirstUiFrame(WorkMode::MainLoop);
  ASSERT_EQ(primed.size(), plain.size());
  EXPECT_TRUE(primed == plain);
  // The blended quad is there: orange over blue at its centre.
  const std::uint8_t* centre = &primed[(24 * 64 + 30) * 4];
  EXPECT_GT(centre[0], 100);
  EXPECT_LT(centre[2], 160);
}

}  // namespace
}  // namespace wc::testing
