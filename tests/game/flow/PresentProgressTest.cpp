/*
 * Checks how a level number becomes a position on a progress bar: which parts show, which one is
 * current, and what colour and animation speed each gets. Each test calls Load, which builds a
 * scene with a chosen number of parts, runs one step and keeps the bar component, and then drives
 * the bar by level. Results are read back from the parts' own objects, so the tests cover what the
 * bar did to the scene as well as what it returned.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/flow/PresentPartAnimator.h"
#include "game/flow/PresentProgress.h"
#include "tests/game/flow/FlowWorld.h"

namespace wc::testing {
namespace {

// Five parts (the last is the present) and a first phase of three levels.
std::string BarScene(int parts) {
  std::string objects, refs;
  for (int i = 0; i < parts; ++i) {
    // Ids start at 10, so Part3 has id 13. The bar's reference list is built in the same order,
    // which makes list position equal part number.
    const std::string id = std::to_string(10 + i);
    objects += R"({"id": )" + id + R"(, "name": "Part)" + std::to_string(i) +
               R"(", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "PresentPartAnimator"}]},)";
    refs += std::string(i ? ", " : "") + R"({"ref": )" + id + "}";
  }
  return R"({"objects": [)" + objects + R"(
    {"name": "Bar", "components": [{"type": "PresentProgress", "_progressParts": [)" + refs + R"(],
      "_colorComplete": "#00FF00", "_colorCurrent": "#FFFF00", "_colorNotComplete": "#808080",
      "firstPartCount": 3}]}]})";
}

const Color kComplete{0, 1, 0, 1};
const Color kCurrent{1, 1, 0, 1};
// 0x80 is 128 of 255, about 0.502, so writing 0.5 here would be a different colour.
const Color kNotComplete{128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1};

class PresentProgressTest : public ::testing::Test {
 protected:
  void Load(int parts) {
    RegisterFlowForTests();
    world.AddScene("Bar", BarScene(parts));
    ASSERT_TRUE(world.Load("Bar"));
    world.Step();
    bar = world.Find("Bar")->GetComponent<PresentProgress>();
    count = parts;
  }
  GameObject& Part(int i) { return *world.Find("Part" + std::to_string(i)); }
  Color ColorOf(int i) { return Part(i).GetComponent<ui::Image>()->color; }
  float SpeedOf(int i) { return Part(i).GetComponent<PresentPartAnimator>()->GetFloat("Speed"); }
  std::set<int> Shown() {
    std::set<int> out;
    for (int i = 0; i < count; ++i) {
      if (Part(i).activeSelf()) out.insert(i);
    }
    return out;
  }
  TestWorld world;
  PresentProgress* bar = nullptr;
  int count = 0;
};

TEST_F(PresentProgressTest, StartingFreezesEveryPart) {
  Load(5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(SpeedOf(i), 0.0f) << i;
  const Vector3 scale = Part(1).transform().localScale();
  world.Step(10);
  EXPECT_EQ(Part(1).transform().localScale(), scale);
}

TEST_F(PresentProgressTest, TheWorkedExample) {
  Load(5);
  struct Case {
    int level;
    std::set<int> shown;
    int index;
    int currentPart;
    bool present;
  };
  const std::set<int> first{0, 1, 4}, all{0, 1, 2, 3, 4};
  // Levels 1 to 3 give index level - 1; from level 4 on it is (level - 4) % 5, so level 13 gives 9
  // % 5 = 4. Index and part differ only at level 3, where index 2 means part 4 because parts 2 and
  // 3 are hidden. One bar runs through all cases, so each call must also stop the part that ran
  // before.
  for (const Case& c : {Case{1, first, 0, 0, false}, Case{2, first, 1, 1, false}, Case{3, first, 2, 4, true},
                        Case{4, all, 0, 0, false}, Case{7, all, 3, 3, false}, Case{8, all, 4, 4, true},
                        Case{9, all, 0, 0, false}, Case{13, all, 4, 4, true}}) {
    EXPECT_EQ(bar->GetIndexFromLevel(c.level), c.index) << c.level;
    EXPECT_EQ(bar->IsPresentPhase(c.level), c.present) << c.level;
    bar->SetCurrentPhaseFromLevelBefore(c.level);
    EXPECT_EQ(bar->currentIndex, c.index) << c.level;
    EXPECT_EQ(Shown(), c.shown) << c.level;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(SpeedOf(i), i == c.currentPart ? 1.0f : 0.0f) << c.level << " part " << i;
    EXPECT_EQ(ColorOf(c.currentPart), kCurrent) << c.level;
  }
}

TEST_F(PresentProgressTest, ColoursFollowTheCurrentPart) {
  Load(5);
  bar->SetCurrentPhaseFromLevelBefore(2);  // shown 0, 1, 4: complete, current, not complete
  EXPECT_EQ(ColorOf(0), kComplete);
  EXPECT_EQ(ColorOf(1), kCurrent);
  EXPECT_EQ(ColorOf(4), kNotComplete);
  bar->SetCurrentPhaseFromLevelBefore(7);
  for (int i : {0, 1, 2}) EXPECT_EQ(ColorOf(i), kComplete) << i;
  EXPECT_EQ(ColorOf(3), kCurrent);
  EXPECT_EQ(ColorOf(4), kNotComplete);
  // Completing recolours the current part but does not stop it: its speed stays 1.
  bar->SetCurrentPhaseComplete();
  EXPECT_EQ(ColorOf(3), kComplete);
  EXPECT_EQ(SpeedOf(3), 1.0f);
}

TEST_F(PresentProgressTest, AFirstPhaseDisplayLogsTheIndexBeforeAndForEachShownPart) {
  Load(5);
  world.log().Clear();
  bar->SetCurrentPhaseFromLevelBefore(2);
  // One line comes before the parts are handled and one for each of the shown parts 0, 1 and 4, so
  // 1 + 3 = 4.
  EXPECT_EQ(world.log().Count("currentIndex: 1"), 4);
  world.log().Clear();
  bar->SetCurrentPhaseFromLevelBefore(5);
  EXPECT_FALSE(world.log().ContainsSubstring("currentIndex"));
}

TEST_F(PresentProgressTest, OnlyTheRunningPartMoves) {
  Load(5);
  bar->SetCurrentPhaseFromLevelBefore(8);
  const Vector3 rest = Part(0).transform().localScale();
  world.Step(12);
  EXPECT_GT(Part(4).transform().localScale().x, rest.x);
  EXPECT_EQ(Part(0).transform().localScale(), rest);
}

TEST_F(PresentProgressTest, AsManyPartsAsTheFirstPhaseShowsThemAll) {
  Load(3);
  bar->SetCurrentPhaseFromLevelBefore(3);
  EXPECT_EQ(Shown(), (std::set<int>{0, 1, 2}));
  EXPECT_TRUE(bar->IsPresentPhase(3));
  // With three parts the later phases repeat every three levels: level 4 gives 0 % 3 = 0 and level
  // 6 gives 2, the last part.
  EXPECT_EQ(bar->GetIndexFromLevel(4), 0);
  EXPECT_TRUE(bar->IsPresentPhase(6));
}

TEST_F(PresentProgressTest, TooFewPartsOrANonPositiveLevelIsReportedNotFollowed) {
  Load(2);
  bar->SetCurrentPhaseFromLevelBefore(1);
  EXPECT_TRUE(world.log().ContainsSubstring("needs at least firstPartCount (3) parts and has 2"));
  EXPECT_EQ(Shown(), (std::set<int>{0, 1}));  // left as the scene made it
  bar->SetCurrentPhaseFromLevelBefore(0);
  // Level 0 gives index 0 - 1 = -1, which is stored, so completing the phase finds no part there
  // and logs it.
  EXPECT_EQ(bar->currentIndex, -1);
  bar->SetCurrentPhaseComplete();
  EXPECT_TRUE(world.log().ContainsSubstring("no part at index -1"));
}

}  // namespace
}  // namespace wc::testing
