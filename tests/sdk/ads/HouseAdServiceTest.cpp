// The house network with no screen to show on (a run that gave it none): every show fails as a display failure
// the game already handles, with the reason, and the rewarded video is looked for again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Context.h"
#include "sdk/ads/HouseAdService.h"
#include "tests/support/TestWorld.h"

namespace wc::testing {
namespace {

TEST(HouseAdServiceWithoutScreen, ShowsFailWithTheReasonAndTheRewardedVideoIsLookedForAgain) {
  Context::Current().Get<sdk::AdEvents>().Clear();
  std::vector<std::string> events;
  auto& e = Context::Current().Get<sdk::AdEvents>();
  e.interstitialShowFailed += [&](const sdk::AdError& err) { events.push_back("show_failed " + err.ToString()); };
  e.rewardedShowFailed += [&](const sdk::AdError& err) { events.push_back("r_show_failed " + err.ToString()); };
  e.rewardedAvailabilityChanged += [&](bool a) { events.push_back(a ? "r_available" : "r_unavailable"); };
  {
    TestWorld world;
    sdk::HouseAdOptions o;
    o.loadLatencySeconds = 0.1;
    o.inventoryFile = Assets::Path("ads/inventory.json");
    auto service = std::make_shared<sdk::HouseAdService>(o, nullptr);
    Registration module = world.engine().AddModule(ModulePhase::Services, *service);
    world.AddScene("Empty", R"({"objects": []})");
    ASSERT_TRUE(world.Load("Empty"));
    service->Init("7f3a9b2e");
    service->LoadInterstitial();
    world.StepSeconds(0.5);
    ASSERT_TRUE(service->IsInterstitialReady());
    ASSERT_TRUE(service->IsRewardedVideoAvailable());
    service->ShowInterstitial();
    service->ShowRewardedVideo();
    world.StepSeconds(0.5);
    const std::string failure = "code: 510, description: Show Fail - no screen to show the ad on";
    EXPECT_EQ(events, (std::vector<std::string>{"r_available", "r_unavailable", "show_failed " + failure,
                                                "r_show_failed " + failure, "r_available"}));
    EXPECT_TRUE(world.log().ContainsSubstring("the interstitial cannot be shown: no screen to show the ad on"));
  }
  Context::Current().Get<sdk::AdEvents>().Clear();
}

}  // namespace
}  // namespace wc::testing
