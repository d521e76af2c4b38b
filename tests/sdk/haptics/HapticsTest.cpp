/*
 * Checks that impacts reach a game controller as rumble, using a virtual SDL joystick whose rumble
 * callback records what it receives. Further tests compare the strengths of the styles and check
 * which service the app is given. When no service is installed in the Context, an impact must
 * still be harmless.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/core/Context.h"
#include "engine/core/Settings.h"
#include "tests/support/sdk/haptics/RecordingHaptics.h"
#include "sdk/haptics/SdlRumbleHaptics.h"

namespace wc::haptics {
namespace {

struct RumbleSeen {
  int calls = 0;
  Uint16 low = 0;
  Uint16 high = 0;
};

// SDL calls this in place of real hardware; userdata is the RumbleSeen of the test, and returning
// 0 reports success.
int OnRumble(void* userdata, Uint16 low, Uint16 high) {
  auto* seen = static_cast<RumbleSeen*>(userdata);
  ++seen->calls;
  seen->low = low;
  seen->high = high;
  return 0;
}

TEST(HapticsTest, ALightImpactRumblesAControllerPluggedInAfterStartUp) {
  SdlRumbleHaptics haptics;
  ASSERT_TRUE(haptics.available()) << SDL_GetError();
  haptics.Impact(ImpactStyle::Light);  // no controller: nothing happens

  RumbleSeen seen;
  // Zeroed first, so the callbacks that are not set below stay null.
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "Test pad";
  desc.userdata = &seen;
  desc.Rumble = &OnRumble;
  int device = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(device, 0) << SDL_GetError();
  ASSERT_TRUE(SDL_IsGameController(device));

  // The pad was attached after haptics was built, so this call has to find and open it by itself.
  haptics.Impact(ImpactStyle::Light);
  EXPECT_EQ(haptics.openControllers(), 1);
  ASSERT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.low, RumbleFor(ImpactStyle::Light).lowFrequency);
  EXPECT_EQ(seen.high, RumbleFor(ImpactStyle::Light).highFrequency);

  // Detached while seen is still alive, because the device keeps a pointer to it.
  SDL_JoystickDetachVirtual(device);
  haptics.Impact(ImpactStyle::Light);  // unplugged: dropped, no crash
  EXPECT_EQ(haptics.openControllers(), 0);
  EXPECT_EQ(seen.calls, 1);
}

TEST(HapticsTest, StylesRiseInStrengthAndStayShort) {
  Rumble light = RumbleFor(ImpactStyle::Light), medium = RumbleFor(ImpactStyle::Medium),
         heavy = RumbleFor(ImpactStyle::Heavy);
  EXPECT_LT(light.highFrequency, medium.highFrequency);
  EXPECT_LT(medium.highFrequency, heavy.highFrequency);
  EXPECT_LE(heavy.durationMs, 100u);
}

TEST(HapticsTest, TheAppGetsNothingHeadlessOrWhenTurnedOffAndTheLocatorFallsBackToNothing) {
  Settings settings;
  DefineHapticsSettings(settings);
  // Checked before the setting is changed, so headless alone must be enough to get NoHaptics.
  EXPECT_NE(dynamic_cast<NoHaptics*>(CreateHaptics(settings, /*headless=*/true).get()), nullptr);
  settings.Set("haptics.rumble", false, "test");
  EXPECT_NE(dynamic_cast<NoHaptics*>(CreateHaptics(settings, /*headless=*/false).get()), nullptr);

  Context::Current().Get<HapticsService>().Impact(ImpactStyle::Light);  // nothing set: nothing felt, nothing broken
  RecordingHaptics recording;
  Context::Current().Install<HapticsService>(&recording);
  Context::Current().Get<HapticsService>().Impact(ImpactStyle::Light);
  // The Context was given a pointer to a local object, so it is removed before that object goes
  // away.
  Context::Current().Remove<HapticsService>();
  EXPECT_EQ(recording.impacts, std::vector<ImpactStyle>{ImpactStyle::Light});
}

}  // namespace
}  // namespace wc::haptics
