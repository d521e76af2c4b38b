#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/Text.h"
#include "game/flow/Customer.h"
#include "game/flow/CustomerEntrance.h"
#include "game/flow/CustomerRequestUIManager.h"
#include "game/flow/PresentPartAnimator.h"
#include "game/flow/LoadSceneScript.h"
#include "game/flow/SceneTransition.h"
#include "game/flow/TotalCoinObserver.h"
#include "game/flow/TransitionCurtain.h"
#include "engine/render/Camera.h"
#include "game/foundation/PersistedValues.h"
#include "tests/game/flow/SceneFilesWorld.h"

namespace wc::testing {
namespace {

class LevelLoopScenesTest : public ::testing::Test, public SceneFilesWorld {};

TEST_F(LevelLoopScenesTest, TheLoadingBarAsksForTheGameSceneOnTheFirstFrameThatBeginsFull) {
  ASSERT_TRUE(world.Load("LoadingScene"));
  auto* bar = world.Find("LoadingBar")->GetComponent<ui::ProgressBar>();
  auto* loader = world.Find("Loader")->GetComponent<LoadSceneScript>();
  // The same rule, frame by frame, in the same float arithmetic.
  float amount = 0;
  int expectedFrames = 0;
  while (amount < 1.0f) {
    amount += (1.0f / 60.0f) * LoadSceneScript::FillRate(amount);
    ++expectedFrames;
  }
  ++expectedFrames;  // the frame that begins full shows it and asks for the load

  std::vector<float> shown;
  float lastAmount = 0;
  int frames = 0;
  while (SceneName() == "LoadingScene" && frames < 400) {
    world.Step();
    ++frames;
    if (SceneName() == "LoadingScene") {
      shown.push_back(bar->fillAmount());
      lastAmount = loader->amount();
    }
  }
  ASSERT_EQ(SceneName(), "GameScene");
  EXPECT_EQ(frames, expectedFrames);
  EXPECT_NEAR(frames / 60.0, 3.07, 0.05);  // about 3.07 s, a frame or two more on a 60 Hz clock
  ASSERT_FALSE(shown.empty());
  EXPECT_TRUE(std::all_of(shown.begin(), shown.end(), [](float f) { return f <= 1.0f; }));
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  // The frame before the switch ended with the amount just past full while its bar still showed the value
  // it began with; the next frame began full, set the bar full and asked for the load.
  EXPECT_LT(shown.back(), 1.0f);
  EXPECT_GE(lastAmount, 1.0f);
  EXPECT_LT(lastAmount, 1.0f + 0.5f / 60.0f + 1e-6f);
  EXPECT_TRUE(SceneTransition::Singleton);  // the services came with the loading scene and stayed
}

TEST_F(LevelLoopScenesTest, TheClearedCountChoosesTheCustomerAndTheFishItAsksFor) {
  ClearedLevel::SetValue(7);
  ASSERT_TRUE(LoadTitle());
  world.Step();
  std::vector<std::string> customers;
  for (Transform* t : world.Find("Customers")->transform().children())
    if (t->gameObject().activeSelf()) customers.push_back(t->gameObject().name);
  std::vector<std::string> fishes;
  for (Transform* t : world.Find("Fishes")->transform().children())
    if (t->gameObject().activeSelf()) fishes.push_back(t->gameObject().name);
  EXPECT_EQ(customers, std::vector<std::string>{"customer_gent"});  // 7 mod 5 = 2
  EXPECT_EQ(fishes, std::vector<std::string>{"fish_clown"});        // 7 mod 6 = 1
}

TEST_F(LevelLoopScenesTest, TheCustomerWalksInAsksAndThePlayButtonFollowsASecondLater) {
  ASSERT_TRUE(LoadTitle());
  world.Step();
  Customer* customer = world.Find("customer_chef")->GetComponent<Customer>();
  const Vector3 start = customer->transform().position();
  const float duration = customer->_duration;
  double arrivalFrame = -1;
  for (int i = 0; i < 300 && arrivalFrame < 0; ++i) {
    world.Step();
    EXPECT_FALSE(Active("PlayButton"));
    if (customer->IsStopped()) {
      arrivalFrame = world.engine().unscaledFrameTime();
      // One fixed step at most per frame here: the step just taken is the one that stopped it.
      const double elapsed = world.engine().fixedTime() - customer->StartTime();
      EXPECT_GT(elapsed, duration);
      EXPECT_LE(elapsed - world.engine().fixedDeltaTime(), duration + 1e-5);
    } else {
      EXPECT_FALSE(Active("Comment"));
      EXPECT_GT(customer->transform().position().x, start.x - 1e-4);
    }
  }
  ASSERT_GT(arrivalFrame, 0);
  EXPECT_TRUE(Active("Comment"));
  EXPECT_NEAR(customer->transform().position().x, customer->StopPosition().x, 1e-4);
  auto* animator = customer->_animator.Get();
  EXPECT_TRUE(animator->nextStateName() == "ArmGesture" || animator->currentStateName() == "ArmGesture");
  while (world.engine().unscaledFrameTime() < arrivalFrame + 1.0 - 1e-6) {
    EXPECT_FALSE(Active("PlayButton"));
    world.Step();
  }
  EXPECT_TRUE(Active("PlayButton"));
}

TEST_F(LevelLoopScenesTest, ATapOnPlayCoversTheSwitchAndTheOverlayHidesInTheGameScene) {
  ASSERT_TRUE(LoadTitle());
  world.StepSeconds(3.5);
  ASSERT_TRUE(Active("PlayButton"));
  EXPECT_FALSE(Active("TransitionCanvas"));
  // The button sits at the bottom centre: (540, 260) of the 1080 x 1920 layout, half that on a 540 x 960 screen.
  Tap({270, 130});
  world.Step();
  const double pressed = world.engine().unscaledFrameTime();
  ASSERT_TRUE(Active("TransitionCanvas"));
  auto* request = CustomerRequestUIManager::Singleton.Get();
  while (!request->LoadOperation() && world.engine().unscaledFrameTime() < pressed + 1) world.Step();
  EXPECT_NEAR(world.engine().unscaledFrameTime() - pressed, 0.5, 1.0 / 60 + 1e-6);
  ASSERT_TRUE(FinishLoad(world, request->LoadOperation()));
  ASSERT_EQ(SceneName(), "GameScene");
  EXPECT_TRUE(Active("TransitionCanvas"));
  while (world.engine().unscaledFrameTime() < pressed + 2.5 - 1e-6) {
    EXPECT_TRUE(Active("TransitionCanvas"));
    world.Step();
  }
  EXPECT_FALSE(Active("TransitionCanvas"));
}

// The overlay is a transition, not a card: the tide rises over the old scene, holds, and rolls on upward to
// uncover the new one just as the overlay is hidden, and something on it moves in every frame.
TEST_F(LevelLoopScenesTest, TheOverlayRisesHoldsAndUncoversMovingInEveryFrame) {
  ASSERT_TRUE(LoadTitle());
  world.Step();
  SceneTransition* transition = SceneTransition::Singleton.Get();
  ASSERT_NE(transition, nullptr);
  transition->Play();
  auto* curtain = world.Find("TransitionCanvas")->GetComponent<TransitionCurtain>();
  ASSERT_NE(curtain, nullptr);
  auto* swimmer = curtain->_swimmers.at(0).Get();
  ASSERT_NE(swimmer, nullptr);
  const double played = world.engine().unscaledFrameTime();
  EXPECT_LT(curtain->TideOffset(), -1.0f);  // its first frame: all below the screen, about to rise
  float lastOffset = curtain->TideOffset();
  float lastSwimmer = swimmer->anchorMin().x;
  bool held = false;
  while (Active("TransitionCanvas")) {
    world.Step();
    if (!Active("TransitionCanvas")) break;
    const double since = world.engine().unscaledFrameTime() - played;
    const float offset = curtain->TideOffset();
    const float x = swimmer->anchorMin().x;
    EXPECT_TRUE(offset != lastOffset || x != lastSwimmer) << "a still frame at " << since;
    if (since > curtain->closeSeconds + 0.02 && since < SceneTransition::HIDE_DELAY - curtain->openSeconds - 0.02) {
      EXPECT_FLOAT_EQ(offset, 0.0f) << since;  // covering the whole screen
      held = true;
    }
    if (since > SceneTransition::HIDE_DELAY - curtain->openSeconds + 0.02) {
      EXPECT_GT(offset, lastOffset) << since;
    }
    lastOffset = offset;
    lastSwimmer = x;
  }
  EXPECT_TRUE(held);
  EXPECT_GT(lastOffset, 0.8f);  // all but gone above the screen by its last frame
  EXPECT_NEAR(world.engine().unscaledFrameTime() - played, SceneTransition::HIDE_DELAY, 1.0 / 60 + 1e-6);
}

// Played again while it uncovers (the player pressed on at once), the tide rolls back down: no jump.
TEST_F(LevelLoopScenesTest, AnOverlayPlayedAgainWhileItUncoversRollsBackDown) {
  ASSERT_TRUE(LoadTitle());
  world.Step();
  SceneTransition* transition = SceneTransition::Singleton.Get();
  transition->Play();
  auto* curtain = world.Find("TransitionCanvas")->GetComponent<TransitionCurtain>();
  world.StepSeconds(SceneTransition::HIDE_DELAY - curtain->openSeconds * 0.4);
  const float uncovering = curtain->TideOffset();
  ASSERT_GT(uncovering, 0.05f);
  transition->Play();
  float last = uncovering;
  const float perFrame = (1.0f + curtain->overshoot) / curtain->closeSeconds / 60.0f + 1e-4f;
  for (int i = 0; i < 40; ++i) {
    world.Step();
    EXPECT_LE(std::abs(curtain->TideOffset() - last), perFrame) << i;
    last = curtain->TideOffset();
  }
  EXPECT_FLOAT_EQ(last, 0.0f);
}

// Opening under the overlay, the customer is out of sight until the overlay uncovers the scene, then walks
// in where the player sees it and asks.
TEST_F(LevelLoopScenesTest, UnderTheOverlayTheCustomerComesIntoSightAsTheSceneIsUncovered) {
  ASSERT_TRUE(world.Load("LoadingScene"));
  world.Step();
  SceneTransition* transition = SceneTransition::Singleton.Get();
  ASSERT_NE(transition, nullptr);
  transition->Play();
  world.StepSeconds(0.5);  // the result scene loads the title half a second after its press
  SceneManager::LoadScene("TitleScene");
  world.Step();
  ASSERT_EQ(SceneName(), "TitleScene");
  Customer* customer = world.Find("customer_chef")->GetComponent<Customer>();
  const auto* entrance = world.Find("customer_chef")->GetComponent<CustomerEntrance>();
  ASSERT_NE(entrance, nullptr);
  const Camera* camera = Camera::main();
  ASSERT_NE(camera, nullptr);
  auto onScreen = [&] {
    const float x = camera->WorldToScreenPoint(customer->transform().position()).x;
    return x > 0 && x < camera->ScreenSize().x;
  };
  bool seenWhileCovered = false;
  double cameIntoSight = -1;
  while (!customer->IsStopped()) {
    world.Step();
    const bool covered = transition->IsShown() && transition->SecondsToHide() > entrance->revealLead;
    if (covered) seenWhileCovered |= onScreen();
    if (!covered && cameIntoSight < 0 && onScreen()) cameIntoSight = world.engine().unscaledFrameTime();
    ASSERT_LT(world.engine().unscaledFrameTime(), 10.0);
  }
  EXPECT_FALSE(seenWhileCovered);
  ASSERT_GT(cameIntoSight, 0);
  // In sight for most of its walk, not just its last steps.
  EXPECT_GT(world.engine().unscaledFrameTime() - cameIntoSight, entrance->walkSeconds * 0.7);
  EXPECT_FALSE(transition->IsShown());
  EXPECT_TRUE(Active("Comment"));
}

TEST_F(LevelLoopScenesTest, ACopyOfTheOverlayInALaterSceneRemovesItself) {
  ASSERT_TRUE(world.Load("LoadingScene"));
  world.Step();
  Ref<SceneTransition> first = SceneTransition::Singleton;
  ASSERT_TRUE(first);
  SceneManager::LoadScene("TitleScene");
  world.Step();
  world.files().Instantiate("Services", nullptr);  // a scene that brings its own copy
  world.Step();
  EXPECT_EQ(SceneTransition::Singleton, first);
  int overlays = 0;
  world.engine().ForEachObject([&](GameObject& o) { overlays += o.GetComponent<SceneTransition>() ? 1 : 0; });
  EXPECT_EQ(overlays, 1);
}

TEST_F(LevelLoopScenesTest, TheTitleShowsTheStoredBalanceAndFliesCoinsInWhenPaid) {
  TotalCoin::SetValue(250);
  ASSERT_TRUE(LoadTitle());
  world.Step(2);
  auto* amount = world.Find("CoinAmount")->GetComponent<ui::Text>();
  EXPECT_EQ(amount->text(), "250");
  TotalCoinObserver::Singleton->Add(100);
  EXPECT_EQ(world.store().GetInt("TotalCoin"), 350);
  EXPECT_EQ(amount->text(), "350");
  auto coins = [&] {
    int n = 0;
    world.engine().ForEachObject([&](GameObject& o) { n += o.name == "Coin" ? 1 : 0; });
    return n;
  };
  EXPECT_EQ(coins(), 4);
  world.StepSeconds(1.2);
  EXPECT_EQ(coins(), 0);
}

// The follow reward is paid while the settings panel dims the title: its coins fly above the panel.
TEST_F(LevelLoopScenesTest, TheFollowRewardsCoinsFlyAboveTheSettingsPanel) {
  ASSERT_TRUE(LoadTitle());
  world.Step(2);
  world.Find("SettingsButton")->GetComponent<ui::Button>()->Press();
  world.Step();
  ASSERT_TRUE(world.Find("SettingsPanel")->activeInHierarchy());
  world.Find("InstagramLink")->GetComponent<ui::Button>()->Press();
  world.Step();
  const int panelOrder = world.Find("SettingsPanel")->GetComponentInParent<ui::Canvas>()->sortingOrder;
  int coins = 0;
  world.engine().ForEachObject([&](GameObject& o) {
    if (o.name != "Coin" || !o.activeInHierarchy()) return;
    ++coins;
    EXPECT_GT(o.GetComponentInParent<ui::Canvas>()->sortingOrder, panelOrder);
  });
  EXPECT_EQ(coins, 4);
}

TEST_F(LevelLoopScenesTest, ThePresentBarShowsTheLevelAboutToBePlayed) {
  ClearedLevel::SetValue(6);  // level 7: part 3 of five is current
  ASSERT_TRUE(LoadTitle());
  world.Step();
  for (int i = 0; i < 5; ++i) {
    GameObject* part = world.Find("Part" + std::to_string(i));
    EXPECT_TRUE(part->activeSelf()) << i;
    auto* animator = part->GetComponent<PresentPartAnimator>();
    EXPECT_EQ(animator->GetFloat("Speed"), i == 3 ? 1.0f : 0.0f) << i;
  }
  EXPECT_EQ(world.log().Count("currentIndex: 3"), 0);  // a later phase logs nothing
}

TEST_F(LevelLoopScenesTest, AFirstRunShowsTheShortFirstPhaseAndNoCoins) {
  ASSERT_TRUE(LoadTitle());
  world.Step();
  EXPECT_EQ(world.Find("CoinAmount")->GetComponent<ui::Text>()->text(), "0");
  EXPECT_FALSE(world.Find("Part2")->activeSelf());
  EXPECT_FALSE(world.Find("Part3")->activeSelf());
  EXPECT_TRUE(world.Find("Part4")->activeSelf());
  EXPECT_EQ(world.log().Count("currentIndex: 0"), 4);
}

TEST_F(LevelLoopScenesTest, TheScenesRunWithoutWarningsOrErrors) {
  ASSERT_TRUE(world.Load("LoadingScene"));
  world.StepSeconds(3.5);
  SceneManager::LoadScene("TitleScene");
  world.StepSeconds(4);
  std::vector<std::string> problems;
  for (const auto& line : world.log().Lines())
    if (line.level >= LogLevel::Warning) problems.push_back(line.text);
  EXPECT_EQ(problems, std::vector<std::string>{});
}

}  // namespace
}  // namespace wc::testing
