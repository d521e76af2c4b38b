/*
 * Checks the pause and resume times given on the command line, first as a pair of values and then
 * in a running world. The world steps by a fixed virtual frame, the schedule runs as a services
 * module, and a listener component in the scene records each notice with its frame time.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "sdk/notifications/PauseSchedule.h"
#include "tests/support/TestWorld.h"

namespace wc::notifications {
namespace {

class PauseListener : public Behaviour {
 public:
  static void Fields(FieldTable<PauseListener>&) {}
  void OnApplicationPause(bool paused) override {
    notices.push_back({paused, Context::Current().Get<Engine>().unscaledFrameTime()});
  }
  std::vector<std::pair<bool, double>> notices;
};

TEST(PauseScheduleTest, ChecksTheCommandLinePair) {
  struct Case {
    std::optional<double> pause, resume;
    bool ok;
  };
  // A pause may stand alone but a resume may not. The resume must be strictly later than the
  // pause, and negative, NaN or infinite times are refused.
  for (const Case& c : {Case{std::nullopt, std::nullopt, true}, Case{5.0, std::nullopt, true}, Case{5.0, 10.0, true},
                        Case{0.0, 0.5, true}, Case{std::nullopt, 10.0, false}, Case{10.0, 10.0, false},
                        Case{10.0, 5.0, false}, Case{-1.0, 5.0, false}, Case{std::nan(""), 5.0, false},
                        Case{1.0, INFINITY, false}}) {
    EXPECT_EQ(!PauseSchedule::Check(c.pause, c.resume).has_value(), c.ok)
        << c.pause.value_or(-99) << " " << c.resume.value_or(-99);
  }
}

TEST(PauseScheduleTest, SendsThePauseAndTheResumeAtTheirGameTimes) {
  // The scene names the component by this string, so it is registered before Load().
  Context::Current().Get<ComponentRegistry>().Register<PauseListener>("PauseListener");
  EngineOptions options;
  options.virtualFrameSeconds = 0.25f;
  wc::testing::TestWorld world(options);
  world.AddScene("S", R"({"objects": [{"name": "L", "components": [{"type": "PauseListener"}]}]})");
  ASSERT_TRUE(world.Load("S"));
  auto* listener = world.Find("L")->GetComponent<PauseListener>();
  // Frames fall every 0.25 s: the pause at 1.0 meets a frame exactly, and the resume at 1.1 waits
  // for the one at 1.25.
  PauseSchedule schedule(world.engine(), 1.0, 1.1);
  {
    Registration scheduled = world.engine().AddModule(ModulePhase::Services, schedule);
    // 12 frames of 0.25 s cover 3 s, well past both times.
    world.Step(12);
  }

  ASSERT_EQ(listener->notices.size(), 2u);
  // Comparing doubles exactly works because multiples of 0.25 have no rounding error.
  EXPECT_EQ(listener->notices[0], std::make_pair(true, 1.0));
  EXPECT_EQ(listener->notices[1], std::make_pair(false, 1.25));  // the next frame, never the same one
  EXPECT_TRUE(schedule.finished());
  EXPECT_TRUE(world.log().Contains("The game is paused on command."));
  EXPECT_TRUE(world.log().Contains("The game is resumed on command."));
}

}  // namespace
}  // namespace wc::notifications
