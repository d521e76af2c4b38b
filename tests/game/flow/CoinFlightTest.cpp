/*
 * Sends coins from a world position, as the camera sees it, to a counter icon on the canvas, and
 * checks their path, timing, signals and removal. The fixture runs the tween and UI modules inside
 * a headless world and counts two signals: one for each coin that arrives and one for each flight
 * that ends. The tests start flights and step the virtual clock to moments just before and after
 * the expected arrivals.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/ScreenProjector.h"
#include "engine/tween/TweenModule.h"
#include "engine/ui/UiSystem.h"
#include "game/flow/CoinAnimator.h"
#include "tests/game/flow/FlowWorld.h"

namespace wc::testing {
namespace {

const char* kCoinTemplate = R"({"name": "Coin", "components": [{"type": "RectTransform", "sizeDelta": [40, 40]},
                                                                {"type": "Image", "color": "#FFD23C"}]})";

const char* kFlightScene = R"({"objects": [
  {"id": 1, "name": "Canvas", "components": [{"type": "Canvas", "id": 2}], "children": [
    {"id": 3, "name": "Counter icon", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1],
                                                     "anchoredPosition": [60, -60], "sizeDelta": [50, 50]}]}]},
  {"name": "Flight", "components": [{"type": "CoinAnimator", "_canvas": {"ref": 2}, "CoinImage": "TestCoin",
                                     "Target": {"ref": 3}}]},
  {"name": "Start", "transform": {"position": [1, 2, 0]}}
]})";

class CoinFlightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterFlowForTests();
    // The UI system is global, so it is reset before each test and again in TearDown; the camera
    // callback set below captures this fixture and must not outlive it.
    ui::UiSystem::Global().Reset();
    ui::UiSystem::Global().SetScreenSize(540, 960);
    // The main camera sees the world 10 units high around the origin: world (1, 2) is at pixel (324, 588).
    camera.position = {0, 0, -10};
    camera.orthographicSize = 5;
    ui::UiSystem::Global().SetMainCamera([this] { return &camera; });
    modules.push_back(world.engine().AddModule(ModulePhase::Tween, tweens));
    modules.push_back(world.engine().AddModule(ModulePhase::Ui, uiModule));
    world.AddTemplate("TestCoin", kCoinTemplate);
    world.AddScene("Flight", kFlightScene);
    ASSERT_TRUE(world.Load("Flight"));
    world.Step();
    flight = world.Find("Flight")->GetComponent<CoinAnimator>();
    // These signals replay nothing on subscription, so both counters stay at zero until a coin
    // really arrives.
    flight->OnOneAnimEnd().Subscribe([this](rx::Unit) { ++oneEnds; });
    flight->OnAnimEnd().Subscribe([this](rx::Unit) {
      ++ends;
      endTime = world.engine().unscaledFrameTime();
    });
  }
  void TearDown() override {
    modules.clear();
    ui::UiSystem::Global().Reset();
  }
  // Matches the template's object name and does not look at the active flag, so a coin that has
  // arrived but is not yet destroyed counts too.
  std::vector<GameObject*> Coins() {
    std::vector<GameObject*> out;
    world.engine().ForEachObject([&](GameObject& o) {
      if (o.name == "Coin") out.push_back(&o);
    });
    return out;
  }
  TestWorld world;
  OrthographicProjector camera;
  tween::TweenModule tweens;
  ui::UiModule uiModule;
  std::vector<Registration> modules;
  CoinAnimator* flight = nullptr;
  int oneEnds = 0;
  int ends = 0;
  double endTime = -1;
};

TEST_F(CoinFlightTest, FourCoinsScatterFromWhereTheStartIsSeenAndFlyToTheTarget) {
  Random::InitState(99);
  float offsets[8];
  for (float& f : offsets) f = Random::Range(-60.0f, 60.0f);
  // Seeding again rewinds the generator, so the flight draws the same eight numbers just read into
  // offsets. This holds only while the flight draws nothing else first.
  Random::InitState(99);
  const double start = world.engine().unscaledFrameTime();
  flight->PlayAnimation(world.Find("Start")->transform());
  std::vector<GameObject*> coins = Coins();
  ASSERT_EQ(coins.size(), 4u);
  // The screen shows 10 units in 960 pixels, 96 pixels a unit, around its centre (270, 480): x =
  // 270 + 1 * 96 = 366 and y = 480 + 2 * 96 = 672.
  const Vector2 p{366, 672};
  for (GameObject* coin : coins) {
    EXPECT_NEAR(coin->transform().position().x, p.x, 1e-3);
    EXPECT_NEAR(coin->transform().position().y, p.y, 1e-3);
    EXPECT_EQ(coin->transform().parent(), &world.Find("Canvas")->transform());
  }
  world.Step(3);
  // Early in the scatter each coin has moved from p straight towards p + its own offset (x drawn first).
  for (std::size_t i = 0; i < 4; ++i) {
    const Vector3 moved = coins[i]->transform().position() - Vector3{p.x, p.y, 0};
    const Vector3 offset{offsets[2 * i], offsets[2 * i + 1], 0};
    // The share of the scatter covered so far, taken from x; y must have covered the same share,
    // which proves a straight line without assuming an easing curve.
    const float k = moved.x / offset.x;
    EXPECT_GT(k, 0.0f) << i;
    EXPECT_LT(k, 1.0f) << i;
    EXPECT_NEAR(moved.y, offset.y * k, 1e-2) << i;
  }
  const Vector3 target = world.Find("Counter icon")->transform().position();
  world.StepSeconds(1.0);  // t = 1.05 after the start: the first coin (1.0 s) is in, the last (1.15 s) is not
  EXPECT_GE(oneEnds, 1);
  EXPECT_LT(oneEnds, 4);
  // An arrived coin is only switched off; its object lives until the whole flight ends, so the
  // pointer can still be read here.
  EXPECT_FALSE(coins[0]->activeSelf());
  EXPECT_EQ(ends, 0);
  EXPECT_NEAR(coins[0]->transform().position().x, target.x, 1e-3);
  world.StepSeconds(0.2);
  EXPECT_EQ(oneEnds, 4);
  EXPECT_EQ(ends, 1);
  // The end is noticed on the first frame at or after 1.15 s, so it may come up to one frame of
  // 1/60 s late; 1e-4 absorbs rounding.
  EXPECT_GE(endTime - start, 1.15 - 1e-4);
  EXPECT_LT(endTime - start, 1.15 + 1.0 / 60 + 1e-4);
  world.Step();
  EXPECT_TRUE(Coins().empty());
}

TEST_F(CoinFlightTest, FlightsRunSideBySideAndEachRemovesOnlyItsOwnCoins) {
  flight->PlayAnimation(world.Find("Start")->transform());
  world.StepSeconds(0.5);
  flight->PlayAnimation(world.Find("Start")->transform());
  EXPECT_EQ(Coins().size(), 8u);
  // The first flight is now 0.5 + 0.7 = 1.2 s old, past its 1.15 s, while the second is at 0.7 s
  // and keeps its four coins.
  world.StepSeconds(0.7);  // the first flight has ended
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(Coins().size(), 4u);
  world.StepSeconds(0.5);
  EXPECT_EQ(ends, 2);
  EXPECT_EQ(oneEnds, 8);
  EXPECT_TRUE(Coins().empty());
}

TEST_F(CoinFlightTest, NoCoinsNoSignals) {
  flight->CoinCount = 0;
  flight->PlayAnimation(world.Find("Start")->transform());
  // Far longer than a normal flight, so a late signal would be caught as well.
  world.StepSeconds(2);
  EXPECT_TRUE(Coins().empty());
  EXPECT_EQ(oneEnds + ends, 0);
}

}  // namespace
}  // namespace wc::testing
