// The real attribution service: connects recorded as start and resume, posted with the key, and the key
// kept out of every log line and file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <mutex>
#include <thread>

#include "engine/core/Log.h"
#include "sdk/attribution/OutboxAttributionService.h"
#include "tests/sdk/remote_config/LocalHttpServer.h"
#include "tests/sdk/remote_config/TempFolder.h"

namespace wc::sdk {
namespace {

// A key that IsWellFormedAttributionKey accepts. The leak checks search for this exact text, so a
// shortened or masked form in a log line would not fail them.
constexpr const char* kKey = "K8MRT3HZC5PJ2XEFN6YDU9SAV4LQS7GE";

// Services opened one after another in a test share this folder and so the same outbox file, which
// is how a test plays an earlier run and a later one.
class AttributionServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::SetConsoleEnabled(false); }
  OutboxOptions Options(std::string endpoint = "") {
    OutboxOptions options;
    options.file = folder.path() / kAttributionOutboxFile;
    options.endpoint = std::move(endpoint);
    options.timeoutSeconds = 2;
    // Waits of 20 to 50 ms let several retries fit inside one short test.
    options.retryInitialSeconds = 0.02;
    options.retryMaxSeconds = 0.05;
    options.payloadKey = "connects";
    options.logName = "Attribution";
    return options;
  }
  // Searches the captured log and every regular file under the folder. Callers let the service go
  // out of scope first, so what it logs and writes while shutting down is searched too.
  void ExpectKeyNowhere() {
    for (auto& line : log.Texts()) EXPECT_EQ(line.find(kKey), std::string::npos) << line;
    for (auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
      if (!entry.is_regular_file()) continue;
      EXPECT_EQ(testing::ReadFile(entry.path()).find(kKey), std::string::npos) << entry.path();
    }
  }
  testing::TempFolder folder;
  LogCapture log;
};

TEST_F(AttributionServiceTest, ConnectsArePostedAsStartThenResumeWithTheKeyOnlyInTheHeader) {
  // The handler runs on the server's thread, so the vectors are guarded. They are declared before
  // the server and therefore outlive it.
  std::mutex mutex;
  std::vector<std::string> kinds;
  std::vector<std::string> authorizations;
  testing::LocalHttpServer server;
  server.server().Post("/connect", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex);
    authorizations.push_back(req.get_header_value("Authorization"));
    auto body = nlohmann::json::parse(req.body);
    for (auto& c : body["connects"]) kinds.push_back(c["parameters"]["kind"]);
    res.status = 204;
  });
  server.Start();
  {
    auto service = CreateOutboxAttributionService(Options(server.Url("/connect")));
    auto client = service->GetInstance(kKey);
    EXPECT_EQ(service->GetInstance(kKey), client);  // the shared client
    client->Connect();
    // Waiting for the first connect to arrive before making the second keeps the order of kinds
    // certain.
    ASSERT_TRUE(testing::WaitFor([&] { std::lock_guard lock(mutex); return kinds.size() == 1; }));
    service->GetInstance(kKey)->Connect();
    ASSERT_TRUE(testing::WaitFor([&] { std::lock_guard lock(mutex); return kinds.size() == 2; }));
  }
  // The service is destroyed by now and posts nothing more, so the vectors are read without the
  // lock.
  EXPECT_THAT(kinds, ::testing::ElementsAre("start", "resume"));
  for (auto& a : authorizations) EXPECT_EQ(a, std::string("Bearer ") + kKey);
  ExpectKeyNowhere();
}

TEST_F(AttributionServiceTest, ConnectsLeftByAnEarlierRunWaitForTheKeyBeforeTheyArePosted) {
  // The temporary service dies at the end of this statement, leaving one connect in the outbox
  // file for the next service to find.
  CreateOutboxAttributionService(Options())->GetInstance(kKey)->Connect();  // a run that could not upload
  std::mutex mutex;
  std::vector<std::string> authorizations;
  testing::LocalHttpServer server;
  server.server().Post("/connect", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex);
    authorizations.push_back(req.get_header_value("Authorization"));
    res.status = 204;
  });
  server.Start();
  auto service = CreateOutboxAttributionService(Options(server.Url("/connect")));
  // 150 ms is three times the longest retry wait of 50 ms, so a service that did not wait for the
  // key would have posted by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  {
    std::lock_guard lock(mutex);
    EXPECT_TRUE(authorizations.empty()) << "posted before the key was known";
  }
  // No Connect here: handing over the key is enough to release the waiting connect.
  service->GetInstance(kKey);
  ASSERT_TRUE(testing::WaitFor([&] { std::lock_guard lock(mutex); return !authorizations.empty(); }));
  std::lock_guard lock(mutex);
  EXPECT_EQ(authorizations.front(), std::string("Bearer ") + kKey);
}

TEST_F(AttributionServiceTest, WithoutEndpointConnectsAreRecordedInTheDataFolder) {
  {
    auto service = CreateOutboxAttributionService(Options());
    for (int i = 0; i < 3; ++i) service->GetInstance(kKey)->Connect();
  }
  // The file is read only after the service is gone, so all three connects have been recorded.
  std::string error;
  auto records = ReadOutboxFile(folder.path() / kAttributionOutboxFile, error);
  ASSERT_TRUE(records) << error;
  std::vector<std::string> kinds;
  for (auto& r : *records) kinds.push_back(nlohmann::json::parse(r.parameters)["kind"]);
  EXPECT_THAT(kinds, ::testing::ElementsAre("start", "resume", "resume"));
  ExpectKeyNowhere();
}

TEST_F(AttributionServiceTest, MalformedKeyIsReportedWithoutShowingIt) {
  auto service = CreateOutboxAttributionService(Options());
  const std::string bad = "not-a-key-k8mrt3hzc5pj2xefn6yd";
  // A malformed key still yields a client that can be called; the problem shows up in the log
  // alone.
  service->GetInstance(bad)->Connect();
  EXPECT_TRUE(log.ContainsSubstring("The attribution API key is malformed"));
  for (auto& line : log.Texts()) EXPECT_EQ(line.find(bad), std::string::npos) << line;
  EXPECT_FALSE(IsWellFormedAttributionKey(bad));
  EXPECT_TRUE(IsWellFormedAttributionKey(kKey));
  // One extra character makes a good key malformed, so a valid beginning is not enough.
  EXPECT_FALSE(IsWellFormedAttributionKey(std::string(kKey) + "A"));
}

}  // namespace
}  // namespace wc::sdk
