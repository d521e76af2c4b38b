// The real analytics service: its durable outbox, the uploader against an HTTP server in the test process,
// a process killed mid-run, the outbox printout and its keyed records, and receivers and disks that misbehave.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "engine/core/Log.h"
#include "sdk/analytics/OutboxAnalyticsService.h"
#include "tests/sdk/remote_config/LocalHttpServer.h"
#include "tests/support/sdk/remote_config/ScriptedHttpClient.h"
#include "tests/sdk/remote_config/TempFolder.h"

namespace wc::sdk {
namespace {

using testing::LocalHttpServer;
using testing::WaitFor;
using ::testing::EndsWith;

class OutboxTest : public ::testing::Test {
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
  std::vector<OutboxRecord> OnDisk() {
    std::string error;
    auto records = ReadOutboxFile(folder.path() / kAnalyticsOutboxFile, error);
    EXPECT_TRUE(records) << error;
    return records.value_or(std::vector<OutboxRecord>{});
  }

  testing::TempFolder folder;
  LogCapture log;
};

TEST_F(OutboxTest, EventIsOnDiskWhenLogEventReturns) {
  OutboxAnalyticsService service(Options());
  service.LogEvent("level_end", {{"level", "5"}});
  auto records = OnDisk();  // a second connection: what another process would see
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].name, "level_end");
  EXPECT_EQ(records[0].parameters, R"({"level":"5"})");
  EXPECT_EQ(records[0].session, service.outbox().session());
  EXPECT_GT(records[0].timeMs, 1'600'000'000'000);
}

TEST_F(OutboxTest, WithoutEndpointTheOldestGoPastTheLimit) {
  OutboxOptions options = Options();
  options.limit = 5;
  OutboxAnalyticsService service(options);
  for (int i = 1; i <= 8; ++i) service.LogEvent("e" + std::to_string(i));
  std::vector<std::string> names;
  for (auto& r : OnDisk()) names.push_back(r.name);
  EXPECT_THAT(names, ::testing::ElementsAre("e4", "e5", "e6", "e7", "e8"));
  EXPECT_EQ(service.outbox().Count(), 5);
  EXPECT_EQ(log.Count("Analytics outbox holds 5 records; the oldest are dropped to make room"), 1);
}

TEST_F(OutboxTest, EventsAreDeliveredOnceAfterTheEndpointComesBack) {
  int port = testing::ClosedPort();
  OutboxOptions options = Options("http://127.0.0.1:" + std::to_string(port) + "/collect");
  options.batchSize = 2;
  auto service = std::make_unique<OutboxAnalyticsService>(options);
  for (int i = 0; i < 5; ++i) service->LogEvent("e" + std::to_string(i), {{"n", std::to_string(i)}});
  ASSERT_TRUE(WaitFor([&] { return log.ContainsSubstring("Analytics upload failed ("); }));

  // Back, but overloaded for its first answer.
  std::mutex mutex;
  std::map<std::string, int> received;
  std::vector<std::string> names;
  int answers = 0;
  LocalHttpServer server;
  server.server().Post("/collect", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex);
    if (answers++ == 0) {
      res.status = 503;
      return;
    }
    auto body = nlohmann::json::parse(req.body);
    for (auto& e : body["events"]) {
      ++received[e["event_id"].get<std::string>()];
      names.push_back(e["name"]);
      if (e["name"] != "late") {
        EXPECT_EQ(e["parameters"]["n"], e["name"].get<std::string>().substr(1));
      }
    }
    res.status = 200;
  });
  server.Start(port);
  ASSERT_TRUE(WaitFor([&] { return service->outbox().Count() == 0; }));
  EXPECT_TRUE(log.ContainsSubstring("Analytics upload failed (HTTP 503)"));

  // A later event goes out alone; nothing acknowledged is posted again.
  service->LogEvent("late");
  ASSERT_TRUE(WaitFor([&] { return service->outbox().Count() == 0; }));
  service.reset();
  std::lock_guard lock(mutex);
  EXPECT_THAT(names, ::testing::ElementsAre("e0", "e1", "e2", "e3", "e4", "late"));
  EXPECT_EQ(received.size(), 6u);
  for (auto& [id, times] : received) EXPECT_EQ(times, 1) << id;
  EXPECT_TRUE(OnDisk().empty());
}

TEST_F(OutboxTest, EventsStoredBeforeAKillAreThereAfterIt) {
  int acks[2];
  ASSERT_EQ(pipe(acks), 0);
  pid_t child = fork();
  if (child == 0) {
    close(acks[0]);
    OutboxAnalyticsService service(Options());
    for (int i = 0;; ++i) {
      service.LogEvent("e" + std::to_string(i));
      char byte = 1;
      if (write(acks[1], &byte, 1) != 1) _exit(1);
    }
  }
  close(acks[1]);
  int acknowledged = 0;
  char byte;
  while (acknowledged < 200 && read(acks[0], &byte, 1) == 1) ++acknowledged;
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  close(acks[0]);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(acknowledged, 200);

  auto records = OnDisk();
  ASSERT_GE(records.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(records[i].name, "e" + std::to_string(i));

  // The next run picks the outbox up where the killed one left it.
  OutboxAnalyticsService next(Options());
  EXPECT_EQ(next.outbox().Count(), static_cast<std::int64_t>(records.size()));
}

TEST_F(OutboxTest, PrintoutIsOneJsonLinePerEventOldestFirst) {
  {
    OutboxAnalyticsService service(Options());
    service.LogEvent("level_end", {{"level", "3"}});
    service.LogEvent("inst_times_5");
  }
  std::ostringstream out, err;
  EXPECT_EQ(PrintAnalyticsOutbox(folder.path(), out, err), 0);
  std::istringstream lines(out.str());
  std::string line;
  std::vector<nlohmann::json> parsed;
  while (std::getline(lines, line)) parsed.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(parsed.size(), 2u);
  EXPECT_EQ(parsed[0]["name"], "level_end");
  EXPECT_EQ(parsed[0]["parameters"], nlohmann::json({{"level", "3"}}));
  EXPECT_EQ(parsed[1]["name"], "inst_times_5");
  EXPECT_EQ(parsed[1]["parameters"], nlohmann::json::object());
  EXPECT_LT(parsed[0]["id"].get<int>(), parsed[1]["id"].get<int>());
  EXPECT_THAT(parsed[0]["time"].get<std::string>(), ::testing::MatchesRegex("....-..-..T..:..:..\\....Z"));
  EXPECT_EQ(parsed[0]["session"].get<std::string>().size(), 32u);

  std::ostringstream none, noErr;
  testing::TempFolder empty;
  EXPECT_EQ(PrintAnalyticsOutbox(empty.path(), none, noErr), 0);
  EXPECT_EQ(none.str(), "");
}

// `wendlecove events` on a store the game has closed leaves the folder as it found it: no -wal or -shm beside it.
TEST_F(OutboxTest, ThePrintoutLeavesNoJournalFilesBehind) {
  {
    OutboxAnalyticsService service(Options());
    service.LogEvent("level_end", {{"level", "3"}});
  }
  const auto file = folder.path() / kAnalyticsOutboxFile;
  std::filesystem::remove(file.string() + "-wal");
  std::filesystem::remove(file.string() + "-shm");
  std::ostringstream out, err;
  ASSERT_EQ(PrintAnalyticsOutbox(folder.path(), out, err), 0) << err.str();
  EXPECT_NE(out.str(), "");
  EXPECT_FALSE(std::filesystem::exists(file.string() + "-wal"));
  EXPECT_FALSE(std::filesystem::exists(file.string() + "-shm"));
}

TEST_F(OutboxTest, DamagedOutboxIsSetAsideAndANewOneStarts) {
  testing::WriteFile(folder.path() / kAnalyticsOutboxFile, std::string(4096, 'x'));
  std::ostringstream out, err;
  EXPECT_EQ(PrintAnalyticsOutbox(folder.path(), out, err), 1);
  EXPECT_THAT(err.str(), ::testing::HasSubstr("cannot read"));

  OutboxAnalyticsService service(Options());
  EXPECT_TRUE(service.outbox().durable());
  EXPECT_TRUE(log.ContainsSubstring("is unreadable"));
  service.LogEvent("after");
  EXPECT_EQ(OnDisk().size(), 1u);
  int asides = 0;
  for (auto& entry : std::filesystem::directory_iterator(folder.path())) {
    if (entry.path().filename().string().starts_with("analytics.sqlite3.unreadable-")) {
      ++asides;
      EXPECT_EQ(testing::ReadFile(entry.path()), std::string(4096, 'x'));
    }
  }
  EXPECT_EQ(asides, 1);
}

TEST_F(OutboxTest, ASecondDamagedOutboxIsKeptBesideTheFirst) {
  for (char fill : {'x', 'y'}) {
    testing::WriteFile(folder.path() / kAnalyticsOutboxFile, std::string(4096, fill));
    OutboxAnalyticsService service(Options());
    EXPECT_TRUE(service.outbox().durable());
  }
  std::vector<std::string> kept;
  for (auto& entry : std::filesystem::directory_iterator(folder.path())) {
    if (entry.path().filename().string().starts_with("analytics.sqlite3.unreadable-")) {
      kept.push_back(testing::ReadFile(entry.path()));
    }
  }
  EXPECT_THAT(kept, ::testing::UnorderedElementsAre(std::string(4096, 'x'), std::string(4096, 'y')));
}

TEST_F(OutboxTest, UnusableFolderKeepsEventsInMemoryForTheRun) {
  testing::WriteFile(folder.path() / "file", "not a folder");
  OutboxOptions options = Options();
  options.file = folder.path() / "file" / kAnalyticsOutboxFile;
  OutboxAnalyticsService service(options);
  EXPECT_FALSE(service.outbox().durable());
  EXPECT_TRUE(log.ContainsSubstring("records are kept in memory for this run only"));
  service.LogEvent("kept");
  EXPECT_EQ(service.outbox().Count(), 1);
}

// Keyed records: an event that reports one counted thing (the 5th interstitial) is stored at most once, in
// this run or a later one on the same file, and always goes out under the same id.
TEST_F(OutboxTest, AKeyedEventIsStoredOnceInThisRunAndTheNext) {
  std::string firstSession;
  {
    OutboxAnalyticsService run(Options());
    firstSession = run.outbox().session();
    run.LogEventOnce("inst_shown:1", "inst_shown", {{"times", "1"}});
    run.LogEventOnce("inst_shown:1", "inst_shown", {{"times", "1"}});
    run.LogEvent("untracked");
    run.LogEvent("untracked");
    EXPECT_EQ(run.outbox().Count(), 3);
  }
  OutboxAnalyticsService next(Options());
  next.LogEventOnce("inst_shown:1", "inst_shown", {{"times", "1"}});  // the same step, run again
  next.LogEventOnce("inst_shown:2", "inst_shown", {{"times", "2"}});
  EXPECT_EQ(next.outbox().Count(), 4);
  EXPECT_EQ(log.Count("Analytics outbox already holds \"inst_shown:1\"; not stored again"), 2);

  auto records = OnDisk();
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].key, "inst_shown:1");
  EXPECT_EQ(records[0].session, firstSession);
  EXPECT_EQ(records[3].key, "inst_shown:2");
  EXPECT_EQ(records[3].session, next.outbox().session());
  // Keyed ids share the file's install id, whichever run stored them; unkeyed ones are per run and record.
  ASSERT_THAT(records[0].eventId, EndsWith("-inst_shown:1"));
  const std::string install = records[0].eventId.substr(0, records[0].eventId.size() - 13);
  EXPECT_EQ(install.size(), 32u);
  EXPECT_NE(install, firstSession);
  EXPECT_EQ(records[3].eventId, install + "-inst_shown:2");
  EXPECT_EQ(records[1].eventId, firstSession + "-" + std::to_string(records[1].id));
  EXPECT_EQ(records[2].eventId, firstSession + "-" + std::to_string(records[2].id));

  std::ostringstream out, err;
  ASSERT_EQ(PrintAnalyticsOutbox(folder.path(), out, err), 0);
  EXPECT_EQ(nlohmann::json::parse(out.str().substr(0, out.str().find('\n')))["event_id"], records[0].eventId);
}

TEST_F(OutboxTest, AnOutboxOfTheEarlierLayoutKeepsItsRecordsAndTakesKeys) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((folder.path() / kAnalyticsOutboxFile).string().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE events (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL,"
                         " parameters TEXT NOT NULL, time INTEGER NOT NULL, session TEXT NOT NULL);"
                         "INSERT INTO events (name, parameters, time, session) VALUES"
                         " ('level_end', '{\"level\":\"1\"}', 1700000000000, 'old'),"
                         " ('level_end', '{\"level\":\"2\"}', 1700000001000, 'old');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  auto before = OnDisk();  // read as it is, without a key column
  ASSERT_EQ(before.size(), 2u);
  EXPECT_EQ(before[1].eventId, "old-" + std::to_string(before[1].id));

  OutboxAnalyticsService service(Options());
  EXPECT_TRUE(service.outbox().durable());
  EXPECT_FALSE(log.ContainsSubstring("unreadable")) << "the file was set aside";
  service.LogEventOnce("level_end:3", "level_end", {{"level", "3"}});
  service.LogEventOnce("level_end:3", "level_end", {{"level", "3"}});
  std::vector<std::string> ids;
  for (const OutboxRecord& r : OnDisk()) ids.push_back(r.eventId);
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_EQ(ids[0], before[0].eventId);
  EXPECT_THAT(ids[2], EndsWith("-level_end:3"));
}

// Once uploaded (and so removed), a keyed record replayed later is stored and sent again, under the same id:
// the receiver keeps one.
TEST_F(OutboxTest, AReplayAfterItsUploadGoesOutUnderTheSameId) {
  std::mutex mutex;
  std::vector<std::string> ids;
  LocalHttpServer server;
  server.server().Post("/collect", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex);
    const nlohmann::json body = nlohmann::json::parse(req.body);
    for (const auto& e : body["events"]) ids.push_back(e["event_id"]);
    res.status = 200;
  });
  server.Start();
  for (int run = 0; run < 2; ++run) {
    OutboxAnalyticsService service(Options(server.Url("/collect")));
    service.LogEventOnce("level_end:7", "level_end", {{"level", "7"}});
    ASSERT_TRUE(WaitFor([&] { return service.outbox().Count() == 0; })) << "run " << run;
  }
  std::lock_guard lock(mutex);
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids[0], ids[1]);
  EXPECT_THAT(ids[0], EndsWith("-level_end:7"));
}

TEST_F(OutboxTest, TheAnswerToAnUploadUnderWayWhenTheGameEndsIsWaitedForBriefly) {
  // The game ends while a batch is on its way. Waiting a moment for the answer lets the acknowledged batch go
  // from the outbox, so the next run does not post it again.
  auto client = std::make_shared<testing::ScriptedHttpClient>();
  OutboxOptions options = Options("http://127.0.0.1:9/collect");
  options.http = client;
  {
    OutboxAnalyticsService service(options);
    service.LogEvent("e1");
    ASSERT_TRUE(WaitFor([&] { return client->Sent() == 1; }));
    service.LogEvent("e2");  // waits behind the batch under way
    std::thread network([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      client->Answer(200);
    });
    service.FinishUploads(std::chrono::seconds(5));
    network.join();
    EXPECT_EQ(client->Sent(), 1) << "nothing new goes out once the uploads are finishing";
  }
  std::vector<std::string> left;
  for (auto& r : OnDisk()) left.push_back(r.name);
  EXPECT_THAT(left, ::testing::ElementsAre("e2"));
}

// Receivers and machines that misbehave: a receiver that redirects, rejects one record and throttles, and a
// disk that refuses to write while the outbox opens.

// The receiver moved (301), throttles its first answer (429, come back in 1 s) and refuses one record's content
// (400 for any batch that holds it). Every other record arrives exactly once, in order, through the body of a
// POST; the refused one is kept aside and counted, and the records after it still flow.
TEST_F(OutboxTest, RedirectsRejectionsAndThrottlingDeliverEveryRecordOnce) {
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
TEST_F(OutboxTest, OnlyContentRejectionsSetARecordAside) {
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
TEST_F(OutboxTest, AnOutboxTheDiskCannotWriteIsLeftAsItIs) {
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
