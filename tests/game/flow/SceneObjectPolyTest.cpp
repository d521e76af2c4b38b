/*
 * Checks a component that holds a list of scene objects and activates one of them by index,
 * wrapping the index around the list's length. The fixture loads one set of five inactive entries
 * and one empty set. Tests then compare the returned object with the entries that are really
 * active in the scene.
 */
#include <gtest/gtest.h>

#include "game/flow/SceneObjectPoly.h"
#include "tests/game/flow/FlowWorld.h"

namespace wc::testing {
namespace {

const char* kFiveEntries = R"({"objects": [
  {"name": "Set", "components": [{"type": "SceneObjectPoly",
    "_objects": [{"ref": 1}, {"ref": 2}, {"ref": 3}, {"ref": 4}, {"ref": 5}]}]},
  {"id": 1, "name": "E0", "active": false}, {"id": 2, "name": "E1", "active": false},
  {"id": 3, "name": "E2", "active": false}, {"id": 4, "name": "E3", "active": false},
  {"id": 5, "name": "E4", "active": false},
  {"name": "Empty", "components": [{"type": "SceneObjectPoly", "_objects": []}]}
]})";

class SceneObjectPolyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterFlowForTests();
    world.AddScene("Poly", kFiveEntries);
    ASSERT_TRUE(world.Load("Poly"));
    world.Step();
    poly = world.Find("Set")->GetComponent<SceneObjectPoly>();
  }
  std::vector<int> ActiveEntries() {
    std::vector<int> out;
    for (int i = 0; i < 5; ++i) {
      if (world.Find("E" + std::to_string(i))->activeSelf()) out.push_back(i);
    }
    return out;
  }
  TestWorld world;
  SceneObjectPoly* poly = nullptr;
};

TEST_F(SceneObjectPolyTest, ActivatesTheEntryAtIndexModuloCountAndLeavesTheOthers) {
  struct Case {
    int index;
    int entry;
  };
  // Large and negative indexes wrap too: 7 % 5 = 2, and -1 counts back to entry 4, where C++'s own
  // % would give -1.
  for (Case c : {Case{0, 0}, Case{4, 4}, Case{5, 0}, Case{7, 2}, Case{1000001, 1}, Case{-1, 4}}) {
    poly->DeactivateAll();
    GameObject* chosen = poly->ActivateByIndex(c.index);
    ASSERT_NE(chosen, nullptr) << c.index;
    EXPECT_EQ(chosen->name, "E" + std::to_string(c.entry)) << c.index;
    EXPECT_EQ(ActiveEntries(), std::vector<int>{c.entry}) << c.index;
  }
  // Entry 4 is still active from the loop's last case, index -1, which is why it appears in the
  // expected list.
  poly->ActivateByIndex(1);
  poly->ActivateByIndex(3);
  EXPECT_EQ(ActiveEntries(), (std::vector<int>{1, 3, 4}));  // earlier activations stay
}

TEST_F(SceneObjectPolyTest, AnEmptySetOrAVanishedEntryGivesNothingAndSaysSo) {
  auto* empty = world.Find("Empty")->GetComponent<SceneObjectPoly>();
  EXPECT_EQ(empty->ActivateByIndex(0), nullptr);
  EXPECT_TRUE(world.log().ContainsSubstring("has no objects to choose from"));
  // The list keeps its length when an entry is destroyed: index 2 now finds nothing, while index 3
  // still means E3 and does not shift.
  Destroy(*world.Find("E2"));
  world.Step();
  EXPECT_EQ(poly->ActivateByIndex(2), nullptr);
  EXPECT_TRUE(world.log().ContainsSubstring("entry 2 no longer exists"));
  EXPECT_NE(poly->ActivateByIndex(3), nullptr);
}

}  // namespace
}  // namespace wc::testing
