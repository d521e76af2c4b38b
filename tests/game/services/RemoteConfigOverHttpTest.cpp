// The store end to end with the real remote configuration service and an HTTP server in the test process.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>

#include "engine/core/Context.h"
#include "engine/core/MainThread.h"
#include "game/services/RemoteConfigDataStore.h"
#include "sdk/remote_config/HttpRemoteConfigService.h"
#include "sdk/remote_config/RemoteConfigDocument.h"
#include "tests/game/services/ServiceWorld.h"
#include "tests/sdk/remote_config/LocalHttpServer.h"
#include "tests/sdk/remote_config/TempFolder.h"

namespace wc::testing {
namespace {

using namespace std::chrono;
using sdk::testing::LocalHttpServer;

// Runs the store against a real HTTP exchange. A test calls Answer first, which starts the server,
// and then Begin with the server's address.
class RemoteConfigOverHttpTest : public ::testing::Test {
 protected:
  void Begin(std::string url) {
    sdk::HttpRemoteConfigOptions options;
    options.url = std::move(url);
    options.timeoutSeconds = 0.5;
    options.dataDir = folder.path();
    options.bundledDocument = folder.path() / "none.json";
    // Replaces the scripted service that `doubles` installed, and must come before the scene load
    // so that the store works with this one.
    Context::Current().Install<sdk::RemoteConfigService>(sdk::CreateHttpRemoteConfigService(options));
    world = std::make_unique<TestWorld>();
    world->AddScene("Store", kStoreScene);
    ASSERT_TRUE(world->Load("Store"));
  }
  // The world goes first, while the service its store uses is still installed. Calling this again
  // is fine, as resetting an empty pointer does nothing; the test with two rounds relies on that.
  void TearDown() override {
    world.reset();
    Context::Current().Remove<sdk::RemoteConfigService>();
  }
  void Answer(int status, std::string body, std::string retryAfter = "") {
    // Captures by copy, because the handler runs when a request arrives, after the arguments of
    // Answer are gone.
    server.server().Get("/rc", [=](const httplib::Request&, httplib::Response& res) {
      res.status = status;
      if (!retryAfter.empty()) res.set_header("Retry-After", retryAfter);
      res.set_content(body, "application/json");
    });
    server.Start();
  }
  RemoteConfigDataStore& store() { return *RemoteConfigDataStore::Instance(); }
  // Steps frames until the line is logged and gives up with false after StepUntil's default of 10
  // s of real time.
  bool Logged(const std::string& line) {
    return StepUntil(*world, [&] { return world->log().Contains(line); });
  }

  ServiceDoubles doubles;  // analytics and attribution; the remote configuration is replaced in Begin
  sdk::testing::TempFolder folder;
  LocalHttpServer server;
  std::unique_ptr<TestWorld> world;
};

TEST_F(RemoteConfigOverHttpTest, FetchedTextsAreConvertedAndOnFetchedSeesThemOnTheMainThread) {
  // Covers both JSON forms: numbers given as text and 12.5 given as a plain number. From "3;7,
  // 12,x,, " the x and the blank pieces are dropped, leaving 3, 7, 12.
  Answer(200, R"({"entries": {"ConversionPlayTimes": "3;7, 12,x,, ", "ConversionInstTimes": "x,y",
                 "InterstitialFirstShow": "2.9", "InterstitialInterval": 12.5, "IsB": "true"}})");
  Begin(server.Url("/rc"));
  bool onMain = false;
  std::vector<int> seen;
  store().OnFetched += [&] {
    onMain = MainThread::IsMainThread();
    seen = *store().ConversionPlayTimes.Value.Get();
  };
  // `seen` is filled only by the callback, so this waits for OnFetched itself.
  ASSERT_TRUE(StepUntil(*world, [&] { return !seen.empty(); }));
  EXPECT_TRUE(onMain);
  EXPECT_EQ(seen, (std::vector<int>{3, 7, 12}));
  EXPECT_EQ(*store().ConversionInstTimes.Value.Get(), (std::vector<int>{5, 10, 15, 20, 30}));
  EXPECT_EQ(store().InterstitialFirstShow.Value, 2);
  EXPECT_EQ(store().InterstitialInterval.Value, 12.5f);
  EXPECT_TRUE(store().IsB.Value);
  EXPECT_TRUE(store().IsAlreadyFetched());
  EXPECT_TRUE(world->log().Contains("Remote data loaded and ready."));
  EXPECT_TRUE(world->log().Contains("----RC ApplyValue-----\nIsB: True"));
}

TEST_F(RemoteConfigOverHttpTest, ThrottledFetchLogsItsEndTimeAndAppliesNothing) {
  // Whole seconds, as an HTTP date carries them.
  auto end = time_point_cast<seconds>(system_clock::now() + hours(1));
  std::time_t t = system_clock::to_time_t(end);
  std::tm utc{};
  // HTTP dates are in GMT, so the broken-down time must be UTC; local time would move the expected
  // end by the zone offset.
  gmtime_r(&t, &utc);
  char date[64];
  std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S GMT", &utc);
  Answer(429, "", date);
  Begin(server.Url("/rc"));
  bool fetched = false;
  store().OnFetched += [&] { fetched = true; };
  ASSERT_TRUE(Logged("Fetch throttled until " + sdk::FormatLocalDateTime(end)));
  // Gives a wrongly raised OnFetched time to arrive before its absence is checked.
  world->StepSeconds(1);
  EXPECT_FALSE(fetched);
  EXPECT_FALSE(store().IsAlreadyFetched());
  EXPECT_EQ(store().InterstitialFirstShow.Value, 3);
  EXPECT_FALSE(world->log().Contains("Remote data loaded and ready."));
}

TEST_F(RemoteConfigOverHttpTest, ServerThatIsDownOrAnswersGarbageLeavesTheDefaults) {
  for (int round = 0; round < 2; ++round) {
    std::string url;
    // Round 0 asks a port where nothing listens; round 1 gets status 200 with a body that is not
    // JSON. Both must end in the same log lines and the same defaults.
    if (round == 0) {
      url = "http://127.0.0.1:" + std::to_string(sdk::testing::ClosedPort()) + "/rc";
    } else {
      Answer(200, "<html>maintenance</html>");
      url = server.Url("/rc");
    }
    Begin(url);
    ASSERT_TRUE(Logged("Fetch failed for unknown reason")) << url;
    EXPECT_TRUE(world->log().Contains("Fetch encountered an error."));
    EXPECT_FALSE(store().IsAlreadyFetched());
    EXPECT_EQ(*store().ConversionPlayTimes.Value.Get(), (std::vector<int>{5, 10, 15, 20, 30}));
    // Ends this round's world and service before the next Begin installs new ones; the framework
    // calls TearDown once more after the test.
    TearDown();
  }
}

}  // namespace
}  // namespace wc::testing
