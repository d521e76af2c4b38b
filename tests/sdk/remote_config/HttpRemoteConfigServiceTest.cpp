// The real remote configuration service against an HTTP server inside the test process.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "engine/core/Log.h"
#include "sdk/remote_config/HttpRemoteConfigService.h"
#include "tests/sdk/remote_config/LocalHttpServer.h"
#include "tests/sdk/remote_config/TempFolder.h"

namespace wc::sdk {
namespace {

using namespace std::chrono;
using testing::LocalHttpServer;
using testing::TempFolder;

// Waits for a task on the test's (main) thread, where its continuation runs.
template <class T>
void Await(const Task<T>& task) {
  // Shared with the continuation, because a wait that times out returns while the task may still
  // be pending and would otherwise leave it a dangling flag.
  auto done = std::make_shared<bool>(false);
  task.ContinueWith([done](Task<T>) { *done = true; });
  // A failure here leaves only Await(), not the calling test, which carries on with its own
  // checks.
  ASSERT_TRUE(testing::WaitFor([&] { return *done; }));
}

class HttpRemoteConfigServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::SetConsoleEnabled(false); }

  // Services made with the same saveDir share a cache, so a second Make() after a reset stands for
  // the next run of the game.
  std::shared_ptr<RemoteConfigService> Make(std::string url, double timeout = 2, std::string saveDir = "save") {
    HttpRemoteConfigOptions options;
    options.url = std::move(url);
    options.timeoutSeconds = timeout;
    // An hour is far longer than a test, so a second fetch reaches the server only when the
    // caller's expiration overrides the interval.
    options.minimumFetchInterval = seconds(3600);
    options.dataDir = data.path() / saveDir;
    options.bundledDocument = data.path() / "bundled.json";
    return CreateHttpRemoteConfigService(options);
  }
  void Serve(std::string body, int status = 200) {
    // Runs on the server's thread, which is why the counter is atomic. The route is added before
    // Start() so that no request can arrive without it.
    server.server().Get("/config", [this, body, status](const httplib::Request&, httplib::Response& res) {
      ++requests;
      res.status = status;
      res.set_content(body, "application/json");
    });
    server.Start();
  }

  TempFolder data;
  LogCapture log;
  LocalHttpServer server;
  std::atomic<int> requests{0};
};

TEST_F(HttpRemoteConfigServiceTest, FetchedValuesAreReadOnlyAfterActivationAndPersistForTheNextRun) {
  Serve(R"({"entries": {"IsB": "true", "InterstitialFirstShow": "2.9"}})");
  auto service = Make(server.Url("/config"));
  service->SetDefaults({{"IsB", false}, {"InterstitialInterval", 30.0}});

  // A zero expiration forces a request whatever the minimum interval says.
  auto task = service->FetchAsync(seconds(0));
  Await(task);
  EXPECT_TRUE(task.IsCompletedSuccessfully());
  EXPECT_EQ(service->Info().lastFetchStatus, LastFetchStatus::Success);
  // The fetched "true" is held back until ActivateFetched(), so the default still answers here.
  EXPECT_EQ(service->GetValue("IsB").StringValue(), "false");
  EXPECT_EQ(service->GetValue("IsB").Source(), ValueSource::Default);

  EXPECT_TRUE(service->ActivateFetched());
  // Nothing new has been fetched since the last activation, hence false.
  EXPECT_FALSE(service->ActivateFetched());
  EXPECT_TRUE(service->GetValue("IsB").BooleanValue());
  EXPECT_EQ(service->GetValue("InterstitialFirstShow").DoubleValue(), 2.9);
  // The server did not send this key, so the default survives activation; as text, 30.0 reads "30"
  // with no decimals.
  EXPECT_EQ(service->GetValue("InterstitialInterval").StringValue(), "30");
  EXPECT_EQ(service->GetValue("Missing").Source(), ValueSource::Static);

  service.reset();
  auto nextRun = Make(server.Url("/config"));
  // No defaults are set and nothing is fetched in this run, so the value can only come from the
  // saved cache.
  EXPECT_EQ(nextRun->GetValue("IsB").StringValue(), "true");
  EXPECT_EQ(nextRun->GetValue("IsB").Source(), ValueSource::Remote);
}

TEST_F(HttpRemoteConfigServiceTest, MinimumIntervalHoldsUnlessTheExpirationIsZero) {
  Serve(R"({"entries": {"IsB": "true"}})");
  auto service = Make(server.Url("/config"));
  Await(service->FetchAsync(seconds(0)));
  service->ActivateFetched();
  Await(service->FetchAsync(seconds(1)));  // served from the last fetch: the interval is an hour
  EXPECT_EQ(requests, 1);
  // Zero goes past the interval, so the count rises from 1 to 2; the fetch with one second above
  // left it at 1.
  Await(service->FetchAsync(seconds(0)));
  EXPECT_EQ(requests, 2);

  // Across runs too: the fetch time is kept with the activated values.
  service.reset();
  auto nextRun = Make(server.Url("/config"));
  Await(nextRun->FetchAsync(seconds(60)));
  EXPECT_EQ(requests, 2);
}

TEST_F(HttpRemoteConfigServiceTest, TooManyRequestsMeansThrottledUntilRetryAfter) {
  server.server().Get("/config", [this](const httplib::Request&, httplib::Response& res) {
    ++requests;
    res.status = 429;
    res.set_header("Retry-After", "120");
  });
  server.Start();
  auto service = Make(server.Url("/config"));
  // Taken before the request so that the deadline can be bounded on both sides: no earlier than
  // this plus 120 s, and no later than 120 s after the check.
  auto before = system_clock::now();
  auto task = service->FetchAsync(seconds(0));
  Await(task);
  EXPECT_TRUE(task.IsFaulted());
  ConfigInfo info = service->Info();
  EXPECT_EQ(info.lastFetchStatus, LastFetchStatus::Failure);
  EXPECT_EQ(info.lastFetchFailureReason, FetchFailureReason::Throttled);
  ASSERT_TRUE(info.throttledEndTime);
  EXPECT_GE(*info.throttledEndTime, before + seconds(120));
  EXPECT_LE(*info.throttledEndTime, system_clock::now() + seconds(120));
  EXPECT_FALSE(service->ActivateFetched());

  // While throttled the server is left alone.
  Await(service->FetchAsync(seconds(0)));
  EXPECT_EQ(requests, 1);
  EXPECT_EQ(service->Info().lastFetchFailureReason, FetchFailureReason::Throttled);
}

TEST_F(HttpRemoteConfigServiceTest, BadAnswersFailWithReasonError) {
  // 2 << 20 is 2'097'152 characters inside a well-formed document of the right shape, so only its
  // size can make it fail.
  std::string huge = R"({"entries": {"A": ")" + std::string(2 << 20, 'x') + R"("}})";
  // Covers both bad statuses and status 200 with an unusable body. "wrong shape" is valid JSON,
  // but its values are not under "entries".
  struct Case {
    const char* what;
    int status;
    std::string body;
  } cases[] = {{"server error", 500, R"({"entries": {}})"},
               {"not found", 404, ""},
               {"garbage", 200, "\x01\x02 not json"},
               {"wrong shape", 200, R"({"IsB": "true"})"},
               {"too large", 200, huge}};
  std::string current;
  int status = 200;
  // Serve() fixes one answer for the whole test; this handler reads the current case by reference.
  // The variables change only between fetches, after Await() has seen the previous one finish.
  server.server().Get("/config", [&](const httplib::Request&, httplib::Response& res) {
    res.status = status;
    res.set_content(current, "application/json");
  });
  server.Start();
  for (auto& c : cases) {
    current = c.body;
    status = c.status;
    // A new service for each case, so that the status checked below comes from this fetch and not
    // from the case before.
    auto service = Make(server.Url("/config"));
    auto task = service->FetchAsync(seconds(0));
    Await(task);
    EXPECT_TRUE(task.IsFaulted()) << c.what;
    EXPECT_EQ(service->Info().lastFetchStatus, LastFetchStatus::Failure) << c.what;
    EXPECT_EQ(service->Info().lastFetchFailureReason, FetchFailureReason::Error) << c.what;
    EXPECT_FALSE(service->ActivateFetched()) << c.what;
  }
}

TEST_F(HttpRemoteConfigServiceTest, UnreachableAndSlowServersFailWithReasonError) {
  server.server().Get("/slow", [](const httplib::Request&, httplib::Response& res) {
    // Four times the 0.15 s timeout used below, so the client gives up well before the answer is
    // sent.
    std::this_thread::sleep_for(milliseconds(600));
    res.set_content(R"({"entries": {}})", "application/json");
  });
  server.Start();
  // Two ways to get no answer: a port where nothing listens, and a server that replies too late.
  // Both must end as a faulted task with the same reason.
  for (std::string url : {"http://127.0.0.1:" + std::to_string(testing::ClosedPort()) + "/config",
                          server.Url("/slow")}) {
    auto service = Make(url, /*timeout=*/0.15);
    auto task = service->FetchAsync(seconds(0));
    Await(task);
    EXPECT_TRUE(task.IsFaulted()) << url;
    EXPECT_EQ(service->Info().lastFetchFailureReason, FetchFailureReason::Error) << url;
  }
}

TEST_F(HttpRemoteConfigServiceTest, WithoutAddressTheBundledDocumentIsServed) {
  testing::WriteFile(data.path() / "bundled.json", R"({"entries": {"ConversionPlayTimes": "1,2"}})");
  // With an empty address the document still takes the usual path: it has to be fetched and
  // activated before its values can be read.
  auto service = Make("");
  Await(service->CheckAndFixDependenciesAsync());
  Await(service->FetchAsync(seconds(0)));
  ASSERT_TRUE(service->ActivateFetched());
  EXPECT_EQ(service->GetValue("ConversionPlayTimes").StringValue(), "1,2");
}

// A clock set before 1970 is no throttle: a service that was never throttled has no deadline, and fetches,
// this run and the next, are served.
TEST_F(HttpRemoteConfigServiceTest, AClockBefore1970IsNotAThrottle) {
  testing::WriteFile(data.path() / "bundled.json", R"({"entries": {"ConversionPlayTimes": "1,2"}})");
  // Both runs use the same save folder, so the second also starts from whatever times the first
  // one stored.
  for (int run = 0; run < 2; ++run) {
    HttpRemoteConfigOptions options;
    options.dataDir = data.path() / "save";
    options.bundledDocument = data.path() / "bundled.json";
    // 365 days before the epoch, which makes every time the service reads negative. A missing
    // deadline stored as time 0 would then lie in the future and look like a throttle.
    options.clock = [] { return system_clock::time_point(seconds(-86'400 * 365)); };
    auto service = CreateHttpRemoteConfigService(options);
    Await(service->CheckAndFixDependenciesAsync());
    auto task = service->FetchAsync(seconds(0));
    Await(task);
    EXPECT_FALSE(task.IsFaulted()) << run;
    EXPECT_EQ(service->Info().lastFetchStatus, LastFetchStatus::Success) << run;
    EXPECT_FALSE(service->Info().throttledEndTime.has_value()) << run;
    ASSERT_TRUE(service->ActivateFetched()) << run;
    EXPECT_EQ(service->GetValue("ConversionPlayTimes").StringValue(), "1,2");
  }
}

TEST_F(HttpRemoteConfigServiceTest, DependencyCheckReportsWhatCannotWork) {
  testing::WriteFile(data.path() / "bundled.json", R"({"entries": {}})");
  // Takes a reference because the temporary service from Make() lives until the end of the calling
  // statement, which covers the whole check.
  auto check = [](RemoteConfigService& s) {
    auto task = s.CheckAndFixDependenciesAsync();
    Await(task);
    return task.Result();
  };
  // This test starts no server, so Available speaks for a usable address and not for one that
  // answers.
  EXPECT_EQ(check(*Make("http://127.0.0.1:1/config")), DependencyStatus::Available);
  EXPECT_EQ(check(*Make("not an address")), DependencyStatus::UnavailableInvalid);
  // Well formed, but only an address the HTTP client can use counts as valid.
  EXPECT_EQ(check(*Make("ftp://example.com/config")), DependencyStatus::UnavailableInvalid);

  // The data folder is a file: nothing can be cached.
  testing::WriteFile(data.path() / "blocked", "in the way");
  EXPECT_EQ(check(*Make("", 2, "blocked")), DependencyStatus::UnavailablePermission);
}

TEST_F(HttpRemoteConfigServiceTest, DamagedCacheIsSetAsideAndTheDefaultsServe) {
  // The folder has to be there before the damaged cache can be planted, and the cache before
  // Make() builds the service that reads it.
  std::filesystem::create_directories(data.path() / "save");
  // Cut off in the middle of "true", like a write that was interrupted.
  testing::WriteFile(data.path() / "save" / "remote_config.json", "{\"entries\": {\"IsB\": tru");
  auto service = Make("");
  service->SetDefaults({{"IsB", false}});
  // The damaged file does mention IsB, so Default shows that no part of it was used.
  EXPECT_EQ(service->GetValue("IsB").Source(), ValueSource::Default);
  EXPECT_TRUE(std::filesystem::exists(data.path() / "save" / "remote_config.json.unreadable"));
  EXPECT_TRUE(log.ContainsSubstring("is unreadable"));
}

}  // namespace
}  // namespace wc::sdk
