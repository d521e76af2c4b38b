/*
 * Runs tweens on the transforms, images and rect transforms of objects in a TestWorld. The tween
 * module is registered with the engine, so stepping the world advances the tweens; the anchored
 * test calls the Manager directly to pick exact times. The global Manager is emptied around each
 * test.
 */
#include <gtest/gtest.h>

#include "engine/tween/Moves.h"
#include "engine/tween/TweenModule.h"
#include "engine/ui/Image.h"
#include "tests/support/TestWorld.h"

namespace wc::tween {
namespace {

class TargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Manager::Global().KillAll();
    moduleRegistration = world.engine().AddModule(ModulePhase::Tween, module);
    world.AddScene("Empty", R"({"objects": []})");
    ASSERT_TRUE(world.Load("Empty"));
  }
  void TearDown() override {
    // Ends the registration while the module and the world it refers to both still exist.
    moduleRegistration.Reset();
    Manager::Global().KillAll();
  }
  testing::TestWorld world;
  TweenModule module;
  Registration moduleRegistration;
};

TEST_F(TargetTest, CoinFlightTimesFollowTheDelays) {
  // Per coin i: a scatter move, then after i x 0.05 s a flight; with 0.5 s each the sequences end at
  // 1.0, 1.05, 1.1 and 1.15 s.
  std::vector<double> arrivals;
  for (int i = 0; i < 4; ++i) {
    GameObject* coin = world.engine().CreateGameObject("Coin" + std::to_string(i));
    Sequence s = DOTween::Sequence();
    s.Append(DOMove(coin->transform(), {10, 10, 0}, 0.5f));
    // Bends the sequence's timeline but not its length, so the arrival times still depend on the
    // delays alone.
    s.SetEase(Ease::OutQuad);
    s.Append(DOMove(coin->transform(), {100, 200, 0}, 0.5f).SetEase(Ease::Linear).SetDelay(0.05f * static_cast<float>(i)));
    s.OnComplete([&arrivals, this] { arrivals.push_back(world.engine().unscaledFrameTime()); });
    EXPECT_NEAR(s.Duration(), 1.0f + 0.05f * static_cast<float>(i), 1e-5);
  }
  double start = world.engine().unscaledFrameTime();
  world.StepSeconds(1.3);
  ASSERT_EQ(arrivals.size(), 4u);
  // A completion is noticed on a frame, so an arrival may be off by up to one frame of 1/60 s.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(arrivals[i] - start, 1.0 + 0.05 * i, 1.0 / 60 + 1e-6);
  EXPECT_EQ(world.Find("Coin3")->transform().position(), (Vector3{100, 200, 0}));
}

TEST_F(TargetTest, ATweenDiesWithItsTargetObject) {
  GameObject* go = world.engine().CreateGameObject("Mover");
  auto* image = go->AddComponent<ui::Image>();
  int completed = 0;
  DOMove(go->transform(), {5, 0, 0}, 1).OnComplete([&] { ++completed; });
  DOColor(*image, Color::red(), 1).OnComplete([&] { ++completed; });
  world.Step(3);
  world.engine().Destroy(*go);
  // Far longer than the one-second tweens need, so a tween that outlived its object would have
  // completed by now.
  world.Step(120);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(Manager::Global().ActiveCount(), 0u);
}

TEST_F(TargetTest, AnchoredMovesDoNotSnapUnlessAsked) {
  GameObject* go = world.engine().CreateGameObject("Knob");
  auto* rt = go->AddComponent<ui::RectTransform>();
  rt->SetAnchoredPosition({-30, 0});
  Tween smooth = DOAnchorPosX(*rt, 30, 1).SetEase(Ease::Linear);
  // -30 + 60 x 0.51 = 0.6, deliberately not a whole number, so unwanted snapping would show.
  Manager::Global().Update(0.51f);
  EXPECT_NEAR(rt->anchoredPosition().x, 0.6f, 1e-3);
  smooth.Kill();
  DOAnchorPosX(*rt, 30, 1, true).SetEase(Ease::Linear);
  // Without snapping, x would be near 0.6 + 29.4 x 0.013 = 0.98, which is not whole.
  Manager::Global().Update(0.013f);
  float x = rt->anchoredPosition().x;
  EXPECT_FLOAT_EQ(x, std::round(x));
}

}  // namespace
}  // namespace wc::tween
