/*
 * Checks the sound and vibration switches of the settings panel: what they show when it opens,
 * what a tap stores and animates, and that opening, closing or setting them from code stores
 * nothing. The fixture judges a switch by its background colour and its knob's x position, and the
 * tests step the world by chosen times to catch an animation part way. The last test runs two
 * worlds in turn on one save directory to stand for a restart.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/audio/AudioSystem.h"
#include "engine/prefs/PrefsStore.h"
#include "game/foundation/PersistedValues.h"
#include "game/settings/SettingsPanel.h"
#include "game/settings/ToggleMobileUI.h"
#include "tests/game/settings/SettingsWorld.h"

namespace wc::testing {
namespace {

// The knob rests at +52 when on and at -52 when off, so a full move covers 104 units.
constexpr float kKnobTravel = 52;  // where the template places the knobs

// Channels run from 0 to 1, so a margin of 1e-5 is far below one step of an 8-bit colour and
// amounts to equality.
void ExpectColour(Color actual, Color expected) {
  EXPECT_NEAR(actual.r, expected.r, 1e-5f);
  EXPECT_NEAR(actual.g, expected.g, 1e-5f);
  EXPECT_NEAR(actual.b, expected.b, 1e-5f);
  EXPECT_NEAR(actual.a, expected.a, 1e-5f);
}

class ToggleTest : public ::testing::Test {
 protected:
  // The audio system is reached through the Context and is not part of this fixture's world, so a
  // mute left by a tap on the sound switch could carry over into the next test.
  void TearDown() override { Context::Current().Get<AudioSystem>().SetMuted(false); }

  ToggleMobileUI& Sound() { return w.Get<ToggleMobileUI>("SoundToggle"); }
  ToggleMobileUI& Vibration() { return w.Get<ToggleMobileUI>("VibrationToggle"); }
  float Knob(const std::string& toggle) {
    // The knob is taken to be the switch's first child, an order the template has to keep.
    return w.Object(toggle).transform().GetChild(0)->gameObject().GetComponent<ui::RectTransform>()->anchoredPosition().x;
  }
  Color Background(const std::string& toggle) { return w.Get<ui::Image>(toggle).color; }
  // Compares with the resting states, so it fits only a switch whose animation has ended or that
  // was set without one.
  void ExpectShows(const std::string& toggle, bool on) {
    ExpectColour(Background(toggle), on ? ToggleMobileUI::ON_BG_COLOR : ToggleMobileUI::OFF_BG_COLOR);
    EXPECT_FLOAT_EQ(Knob(toggle), on ? kKnobTravel : -kKnobTravel) << toggle;
  }
  void OpenPanel() {
    w.Tap("SettingsButton");
    ASSERT_TRUE(w.Object("SettingsPanel").activeSelf());
  }

  SettingsWorld w;
};

// The panel starts closed, so the switches start only when it opens: by then SettingsManager has handed them
// the stored values, and they show them at once.
struct FirstDisplayCase {
  const char* name;
  int storedSound;  // -1: never stored
  int storedVibration;
  bool soundOn;
  bool vibrationOn;
};

// Takes its helpers from ToggleTest and adds only the parameter. TestWithParam would bring in a
// second ::testing::Test base.
class FirstDisplayTest : public ToggleTest, public ::testing::WithParamInterface<FirstDisplayCase> {};

TEST_P(FirstDisplayTest, TheStoredStatesShowWithoutAnimationAndAreNotWrittenBack) {
  const FirstDisplayCase& c = GetParam();
  // Written before the load, so the values are in the store when the scene starts. A -1 leaves the
  // key out, which tests the default.
  if (c.storedSound >= 0) prefs::PlayerPrefs::SetInt("SoundActive", c.storedSound);
  if (c.storedVibration >= 0) prefs::PlayerPrefs::SetInt("VibrationActive", c.storedVibration);
  ASSERT_TRUE(w.Load());
  EXPECT_FALSE(w.Object("SettingsPanel").activeSelf());
  OpenPanel();
  ExpectShows("SoundToggle", c.soundOn);
  ExpectShows("VibrationToggle", c.vibrationOn);
  EXPECT_EQ(Sound().Value, c.soundOn);
  // The key may exist only if the case stored it: showing a default must not write it.
  EXPECT_EQ(prefs::PlayerPrefs::HasKey("SoundActive"), c.storedSound >= 0);
  EXPECT_EQ(prefs::PlayerPrefs::HasKey("VibrationActive"), c.storedVibration >= 0);
}

// With nothing stored both switches are on. A stored 2 reads as off, so a value that is merely not
// zero does not count as on.
INSTANTIATE_TEST_SUITE_P(Stored, FirstDisplayTest,
                         ::testing::Values(FirstDisplayCase{"NothingStored", -1, -1, true, true},
                                           FirstDisplayCase{"SoundOff", 0, -1, false, true},
                                           FirstDisplayCase{"VibrationOff", -1, 0, true, false},
                                           FirstDisplayCase{"OddNumberReadsOff", 2, 1, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToggleTest, ATapTurnsSoundOffAtOnceAndAnimatesKnobAndColourOverTheirDurations) {
  ASSERT_TRUE(w.Load());
  OpenPanel();
  w.Tap("SoundToggle");
  EXPECT_FALSE(Sound().Value);
  EXPECT_EQ(prefs::PlayerPrefs::GetInt("SoundActive", -1), 0);  // stored at the tap, not at the end
  EXPECT_TRUE(Context::Current().Get<AudioSystem>().muted());

  // The steps add up to 0.08 s, then 0.22 s, then 0.42 s. The knob needs 0.18 s and the colour
  // 0.36 s, so the checks fall in the middle of the knob's move, between the two ends, and after
  // both.
  w.world.StepSeconds(0.08);
  EXPECT_LT(Knob("SoundToggle"), kKnobTravel);
  EXPECT_GT(Knob("SoundToggle"), -kKnobTravel);

  w.world.StepSeconds(0.14);  // past 0.18 s: the knob has landed, the colour is still on its way
  EXPECT_FLOAT_EQ(Knob("SoundToggle"), -kKnobTravel);
  Color mid = Background("SoundToggle");
  // The off grey has more red than the on green, so a red value between the two shows a colour
  // still changing.
  EXPECT_GT(mid.r, ToggleMobileUI::ON_BG_COLOR.r);
  EXPECT_LT(mid.r, ToggleMobileUI::OFF_BG_COLOR.r);

  w.world.StepSeconds(0.2);  // past 0.36 s
  ExpectShows("SoundToggle", false);
  ExpectShows("VibrationToggle", true);
  EXPECT_TRUE(VibrationActive::Value());
  // Vibration reads as on by default here, with no key behind it: a tap on one switch must not
  // store the other.
  EXPECT_FALSE(prefs::PlayerPrefs::HasKey("VibrationActive"));
}

TEST_F(ToggleTest, ASecondQuickTapLandsTheFirstAnimationThenReturnsToTheFirstState) {
  ASSERT_TRUE(w.Load());
  OpenPanel();
  w.Tap("VibrationToggle");
  EXPECT_EQ(prefs::PlayerPrefs::GetInt("VibrationActive", -1), 0);
  w.world.StepSeconds(0.1);  // the first animation is well under way: knob near -31, colour about halfway

  w.Tap("VibrationToggle");
  EXPECT_EQ(prefs::PlayerPrefs::GetInt("VibrationActive", -1), 1);  // written again
  EXPECT_TRUE(Vibration().Value);
  // The new animation starts from the first one's end: fully grey, knob at the far side.
  EXPECT_GT(Background("VibrationToggle").r, 0.8f);
  // The tap steps a frame of its own, in which the way back may already have begun, so these
  // checks use limits and not the exact end values.
  EXPECT_LT(Knob("VibrationToggle"), -25.0f);

  w.world.StepSeconds(0.4);
  ExpectShows("VibrationToggle", true);
}

TEST_F(ToggleTest, ShowingAndHidingThePanelChangesNoSetting) {
  // Stored before the load, so the sound switch has a state of its own to keep, while vibration
  // stays without a key throughout.
  SoundActive::SetValue(false);
  ASSERT_TRUE(w.Load());
  // Runs twice because the second opening meets switches that have already started.
  for (int i = 0; i < 2; ++i) {
    OpenPanel();
    w.Tap("CloseButton");
    EXPECT_FALSE(w.Object("SettingsPanel").activeSelf());
  }
  EXPECT_EQ(prefs::PlayerPrefs::GetInt("SoundActive", -1), 0);
  EXPECT_FALSE(prefs::PlayerPrefs::HasKey("VibrationActive"));
  OpenPanel();
  ExpectShows("SoundToggle", false);
}

TEST_F(ToggleTest, SetValueBeforeAndAfterStartRaisesNothing) {
  ASSERT_TRUE(w.Load());
  ToggleMobileUI& sound = Sound();  // not started: its panel is closed
  int raised = 0;
  sound.OnValueChanged += [&](bool) { ++raised; };
  sound.SetValue(false);
  // Still the template's green although false has been set.
  ExpectColour(Background("SoundToggle"), ToggleMobileUI::ON_BG_COLOR);  // only recorded until it starts
  OpenPanel();
  ExpectShows("SoundToggle", false);
  sound.SetValue(true);
  ExpectShows("SoundToggle", true);  // at once, without a frame
  EXPECT_EQ(raised, 0);
  // A value set from code raises no event and writes no key, so stored values can be handed to the
  // switches without being saved again.
  EXPECT_FALSE(prefs::PlayerPrefs::HasKey("SoundActive"));
}

}  // namespace

// A real restart: the first run's world is gone, the second opens the same save file.
TEST(ToggleRestartTest, AStoredSwitchSurvivesARestartOfTheGame) {
  // The seed and the process id in the name keep test processes that run side by side out of each
  // other's directory.
  auto dir = std::filesystem::temp_directory_path() /
             ("wc-settings-restart-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
              std::to_string(::getpid()));
  // Clears anything left under the same name, so the first run starts with nothing stored.
  std::filesystem::remove_all(dir);
  {
    // The store is declared before the world that uses its pointer and so outlives it. Both are
    // gone at the closing brace, before the second run opens the directory.
    auto store = prefs::PrefsStore::Open(dir);
    SettingsWorld run(store.get());
    ASSERT_TRUE(run.Load());
    run.Tap("SettingsButton");
    run.Tap("SoundToggle");
    run.world.StepSeconds(0.5);
  }
  // The first run's tap muted the audio system, which outlasts that world. A new process would
  // start without the mute.
  Context::Current().Get<AudioSystem>().SetMuted(false);
  {
    auto store = prefs::PrefsStore::Open(dir);
    SettingsWorld run(store.get());
    ASSERT_TRUE(run.Load());
    run.Tap("SettingsButton");
    // Only the save file can supply this off state, since the default is on.
    EXPECT_FALSE(run.Get<ToggleMobileUI>("SoundToggle").Value);
    ExpectColour(run.Get<ui::Image>("SoundToggle").color, ToggleMobileUI::OFF_BG_COLOR);
    // Vibration was not tapped in the first run, so it must still show its default.
    EXPECT_TRUE(run.Get<ToggleMobileUI>("VibrationToggle").Value);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace wc::testing
