// The outbox against receivers and machines that misbehave: a receiver that redirects, rejects one record
// and throttles, and a disk that refuses to write while the outbox opens.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <sstream>

#include "engine/core/Log.h"
#include "sdk/analytics/OutboxAnalyticsService.h"
#include "tests/sdk/remote_config/LocalHttpServer.h"
#include "tests/sdk/remote_config/TempFolder.h"

namespace wc::sdk {
namespace {

using testing::LocalHttpServer;
using testing::WaitFor;

class OutboxFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::SetConsoleEnabled(false); }
  OutboxOptions Options(std::string endpoint = "") {
    OutboxOptions options;
    options.file = folder.path() / kAnalyticsOutboxFile;
    options.endpoint = std::move(endpoint);
    options.timeoutSeconds = 2;
    options.retryInitialSeconds = 0.02;
    options.retryMaxSeconds = 0.05;
    return options;
  }
  std::vector<std::string> FilesInFolder() const {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(folder.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  testing::TempFolder folder;
  LogCapture log;
};

// The receiver moved (301), throttles its first answer (429, come back in 1 s) and refuses one record's content
// (400 for any batch that holds it). Every other record arrives exactly once, in order, through the body of a
// POST; the refused one is kept aside and counted, and the records after it still flow.
TEST_F(OutboxFaultsTest, RedirectsRejectionsAndThrottlingDeliverEveryRecordOnce) {
  std::mutex mutex;
  std::map<std::string, int> received;
  std::vector<std::string> names;
  int posts = 0, bodylessGets = 0;
  LocalHttpServer server;
  server.server().Post("/old", [&](const httplib::Request&, httplib::Response& res) {
    res.status = 301;
    res.set_header("Location", "/collect");
  });
  // What a plain web server answers to the bodyless GET a redirected POST may turn into.
  server.server().Get("/collect", [&](const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(mutex);
    ++bodylessGets;
    res.status = 200;
  });
  server.server().Post("/collect", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex);
    if (posts++ == 0) {
      res.status = 429;
      res.set_header("Retry-After", "1");
      return;
    }
    auto body = nlohmann::json::parse(req.body);
    for (auto& e : body["events"]) {
      if (e["name"] == "poison") {
        res.status = 400;
        return;
      }
    }
    for (auto& e : body["events"]) {
      ++received[e["event_id"].get<std::string>()];
      names.push_back(e["name"]);
    }
    res.status = 200;
  });
  server.Start();

  OutboxOptions options = Options(server.Url("/old"));
  options.batchSize = 8;
  options.uploadAtOnce = false;
  auto service = std::make_unique<OutboxAnalyticsService>(options);
  std::vector<std::string> expected;
  for (int i = 0; i < 20; ++i) {
    const std::string name = i == 11 ? "poison" : "e" + std::to_string(i);
    service->LogEvent(name);
    if (i != 11) expected.push_back(name);
  }
  service->outbox().StartUploads();
  ASSERT_TRUE(WaitFor([&] { return service->outbox().Count() == 0; }, 20));
  EXPECT_EQ(service->outbox().SetAsideCount(), 1);
  EXPECT_TRUE(log.Contains("Analytics upload failed (HTTP 429); retrying in 1 s")) << "Retry-After not honoured";
  EXPECT_EQ(log.Count("Analytics receiver rejected a record (HTTP 400); it is kept aside in analytics.sqlite3 and "
                      "uploads go on"),
            1);
  service.reset();

  std::lock_guard lock(mutex);
  EXPECT_EQ(bodylessGets, 0);
  EXPECT_EQ(names, expected);
  for (auto& [id, times] : received) EXPECT_EQ(times, 1) << id;

  std::ostringstream out, err;
  EXPECT_EQ(PrintAnalyticsOutbox(folder.path(), out, err), 0);
  EXPECT_EQ(out.str(), "");
  EXPECT_THAT(err.str(), ::testing::HasSubstr("1 record the receiver rejected kept aside in"));
}

// Answers that are about the moment or the set-up are retried, never set aside: the record stays for the
// next attempt, whatever the receiver says.
TEST_F(OutboxFaultsTest, OnlyContentRejectionsSetARecordAside) {
  for (int status : {401, 403, 404, 408, 429, 500, 503}) {
    SCOPED_TRACE(status);
    testing::TempFolder own;
    LocalHttpServer server;
    int answers = 0;
    std::mutex mutex;
    server.server().Post("/collect", [&](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mutex);
      ++answers;
      res.status = status;
    });
    server.Start();
    OutboxOptions options = Options(server.Url("/collect"));
    options.file = own.path() / kAnalyticsOutboxFile;
    OutboxAnalyticsService service(options);
    service.LogEvent("kept");
    ASSERT_TRUE(WaitFor([&] {
      std::lock_guard lock(mutex);
      return answers >= 3;
    }));
    EXPECT_EQ(service.outbox().Count(), 1);
    EXPECT_EQ(service.outbox().SetAsideCount(), 0);
  }
}

// Opening while the disk takes no more bytes (here: a file size limit of 0 in a child process) is a fault of
// the machine, not of the file: the outbox keeps its records where they are for the next run instead of
// moving a healthy file aside as unreadable, and a new outbox leaves no empty file behind.
TEST_F(OutboxFaultsTest, AnOutboxTheDiskCannotWriteIsLeftAsItIs) {
  {
    OutboxAnalyticsService service(Options());
    for (int i = 0; i < 3; ++i) service.LogEvent("e" + std::to_string(i));
  }
  const auto before = FilesInFolder();
  testing::TempFolder fresh;
  pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit none{0, 0};
    setrlimit(RLIMIT_FSIZE, &none);
    OutboxOptions existing = Options();
    bool existingDurable = Outbox(existing).durable();
    OutboxOptions created = Options();
    created.file = fresh.path() / kAnalyticsOutboxFile;
    bool createdDurable = Outbox(created).durable();
    _exit(!existingDurable && !createdDurable ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "an outbox that cannot write was reported durable";

  EXPECT_EQ(FilesInFolder(), before);
  std::string error;
  auto records = ReadOutboxFile(folder.path() / kAnalyticsOutboxFile, error);
  ASSERT_TRUE(records) << error;
  EXPECT_EQ(records->size(), 3u);
  EXPECT_TRUE(std::filesystem::is_empty(fresh.path()));
}

}  // namespace
}  // namespace wc::sdk
