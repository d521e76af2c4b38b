// Every ad event reaches its subscribers and leaves one "ads" trace record with its name and its argument.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Context.h"
#include "engine/core/Trace.h"
#include "tests/support/sdk/ads/ScriptedAdService.h"
#include "tests/support/TempDir.h"

namespace wc::testing {
namespace {

using sdk::AdError;
using sdk::AdEvents;
using sdk::AdPlacement;
using sdk::ScriptedAdService;

// One row of the table: how to raise an event, how to subscribe to it and the record it must
// leave. Wrapping both steps in callables lets events with different argument types share one
// loop.
struct Case {
  std::function<void()> fire;
  std::function<void(AdEvents&, int&)> listen;  // subscribes a counter
  nlohmann::json record;                        // without the game time
};

// The variadic lambda takes whatever an event passes, so the same helper serves events with no
// argument, an error, a placement or a flag. It keeps a reference to the counter, which must
// outlive the subscription.
template <class E>
void Count(E& event, int& counter) {
  event.AddListener([&counter](auto&&...) { ++counter; });
}

TEST(AdEventTraceTest, EachEventIsTracedWithItsNameAndArgumentAndReachesItsSubscribers) {
  const AdError error{509, "No ads to show"};
  const AdPlacement placement{"DefaultRewardedVideo", "Coin", 100};
  // The exact texts the trace must write for the two objects above. They are spelled out by hand,
  // so a change to the trace's wording fails the test.
  const std::string e = "code: 509, description: No ads to show";
  const std::string p = "placement name: DefaultRewardedVideo, reward name: Coin, reward amount: 100";
  // The rows that capture by reference use error and placement from this scope, so both must be
  // declared before the table and live as long as it does.
  const std::vector<Case> cases = {
      {[] { ScriptedAdService::FireInterstitialReady(); }, [](AdEvents& a, int& n) { Count(a.interstitialReady, n); },
       {{"event", "interstitial_ready"}}},
      {[&] { ScriptedAdService::FireInterstitialLoadFailed(error); }, [](AdEvents& a, int& n) { Count(a.interstitialLoadFailed, n); },
       {{"event", "interstitial_load_failed"}, {"error", e}}},
      {[&] { ScriptedAdService::FireInterstitialShowFailed(error); }, [](AdEvents& a, int& n) { Count(a.interstitialShowFailed, n); },
       {{"event", "interstitial_show_failed"}, {"error", e}}},
      {[] { ScriptedAdService::FireInterstitialClosed(); }, [](AdEvents& a, int& n) { Count(a.interstitialClosed, n); },
       {{"event", "interstitial_closed"}}},
      {[] { ScriptedAdService::FireRewardedOpened(); }, [](AdEvents& a, int& n) { Count(a.rewardedOpened, n); },
       {{"event", "rewarded_opened"}}},
      {[] { ScriptedAdService::FireRewardedClosed(); }, [](AdEvents& a, int& n) { Count(a.rewardedClosed, n); },
       {{"event", "rewarded_closed"}}},
      {[] { ScriptedAdService::FireRewardedEnded(); }, [](AdEvents& a, int& n) { Count(a.rewardedEnded, n); },
       {{"event", "rewarded_ended"}}},
      {[&] { ScriptedAdService::FireRewardedRewarded(placement); }, [](AdEvents& a, int& n) { Count(a.rewardedRewarded, n); },
       {{"event", "rewarded_rewarded"}, {"placement", p}}},
      {[&] { ScriptedAdService::FireRewardedShowFailed(error); }, [](AdEvents& a, int& n) { Count(a.rewardedShowFailed, n); },
       {{"event", "rewarded_show_failed"}, {"error", e}}},
      {[&] { ScriptedAdService::FireRewardedClicked(placement); }, [](AdEvents& a, int& n) { Count(a.rewardedClicked, n); },
       {{"event", "rewarded_clicked"}, {"placement", p}}},
      {[] { ScriptedAdService::FireRewardedAvailabilityChanged(true); },
       [](AdEvents& a, int& n) { Count(a.rewardedAvailabilityChanged, n); },
       {{"event", "rewarded_availability_changed"}, {"value", true}}},
      {[] { ScriptedAdService::FireBannerLoaded(); }, [](AdEvents& a, int& n) { Count(a.bannerLoaded, n); },
       {{"event", "banner_loaded"}}},
      {[&] { ScriptedAdService::FireBannerLoadFailed(error); }, [](AdEvents& a, int& n) { Count(a.bannerLoadFailed, n); },
       {{"event", "banner_load_failed"}, {"error", e}}},
      {[] { ScriptedAdService::FireBannerScreenPresented(); }, [](AdEvents& a, int& n) { Count(a.bannerScreenPresented, n); },
       {{"event", "banner_screen_presented"}}},
      {[] { ScriptedAdService::FireBannerScreenDismissed(); }, [](AdEvents& a, int& n) { Count(a.bannerScreenDismissed, n); },
       {{"event", "banner_screen_dismissed"}}},
  };
  TempDir dir;
  const auto file = dir.path() / "trace.jsonl";
  ASSERT_TRUE(Trace::Open(file.string()));
  // Sized once and never grown, because each listener holds a reference to its element and a
  // reallocation would leave those references dangling.
  std::vector<int> counters(cases.size(), 0);
  // Drops subscribers left by earlier tests, so that only the counters below hear the events.
  Context::Current().Get<AdEvents>().Clear();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Earlier listeners stay subscribed while later events fire, so a final count of 1 also shows
    // that no other event reached that counter. If the second case raised interstitialReady as
    // well, counters[0] would end at 2.
    cases[i].listen(Context::Current().Get<AdEvents>(), counters[i]);
    cases[i].fire();
  }
  // The trace is closed before it is read back, so that buffered lines are in the file.
  Trace::Close();
  // The listeners refer to the local counters, so they must be gone before this function returns.
  Context::Current().Get<AdEvents>().Clear();

  std::ifstream in(file);
  std::vector<nlohmann::json> records;
  for (std::string line; std::getline(in, line);) {
    // Exceptions are left on here: a line that is not valid JSON throws and fails the test instead
    // of being passed over.
    auto record = nlohmann::json::parse(line);
    if (record.value("kind", "") != "ads") continue;
    record.erase("kind");
    record.erase("t");
    records.push_back(record);
  }
  // Fatal on a mismatch, because the loop below indexes records by case number. Matching by
  // position also checks that records are written in firing order, and whole-object equality
  // rejects a missing or an extra field.
  ASSERT_EQ(records.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(records[i], cases[i].record);
    EXPECT_EQ(counters[i], 1) << cases[i].record.dump();
  }
}

}  // namespace
}  // namespace wc::testing
