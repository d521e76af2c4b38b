// The real game headless against local servers that misbehave: the remote configuration server (down,
// slow, throttling, failing, malformed, huge, wrong types) and the analytics endpoint (down, failing,
// throttling, too slow, flaky). The game plays every level, logs the exact lines, and no analytics event
// is lost or delivered twice.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <sstream>
#include <algorithm>
#include <thread>

#include "sdk/analytics/Outbox.h"
#include "sdk/analytics/OutboxAnalyticsService.h"
#include "tests/reliability/GameProcess.h"
#include "tests/reliability/TraceFile.h"
#include "tests/sdk/remote_config/LocalHttpServer.h"

namespace wc::reliability {
namespace {

namespace fs = std::filesystem;
using sdk::testing::ClosedPort;
using sdk::testing::LocalHttpServer;
using namespace std::chrono_literals;

// `expected` appears in `lines` in this order, other lines between allowed.
bool InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
  std::size_t next = 0;
  for (const std::string& line : lines) {
    if (next < expected.size() && line.rfind(expected[next], 0) == 0) ++next;
  }
  return next == expected.size();
}

int CountStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
  int count = 0;
  for (const std::string& line : lines) count += line.rfind(prefix, 0) == 0 ? 1 : 0;
  return count;
}

// The lines of the remote configuration and analytics services, for a failure message.
std::vector<std::string> ServiceLines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    for (const char* word : {"Fetch", "Remote", "RC ApplyValue", "Firebase", "Analytics"}) {
      if (line.find(word) != std::string::npos) {
        out.push_back(line);
        break;
      }
    }
  }
  return out;
}

// ---- remote configuration ---------------------------------------------------------------------------

struct RemoteCase {
  const char* name;
  int status;
  std::string body;
  int delayMs;
  std::vector<std::string> lines;  // expected, in order; a line matches when it begins with the text
  bool fetched;                    // the fetched values are applied
  int levels = 3;
  std::vector<std::pair<std::string, std::string>> sets = {};
  friend void PrintTo(const RemoteCase& c, std::ostream* out) { *out << c.name; }
};

constexpr const char* kGoodDocument =
    R"({"entries": {"InterstitialFirstShow": "1", "InterstitialInterval": "12.5", "IsB": "true"}})";
const std::vector<std::string> kFailed = {"Fetch encountered an error.", "Fetch failed for unknown reason"};

class RemoteConfigFaults : public ::testing::TestWithParam<RemoteCase> {};

TEST_P(RemoteConfigFaults, GamePlaysOnWithTheExactLogLines) {
  const RemoteCase& c = GetParam();
  const fs::path root = FreshFolder("remote-config");
  LocalHttpServer server;
  server.server().Get("/config", [&](const httplib::Request&, httplib::Response& response) {
    if (c.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(c.delayMs));
    response.status = c.status;
    if (c.status == 429) response.set_header("Retry-After", "120");
    response.set_content(c.body, "application/json");
  });
  const bool down = std::string(c.name) == "Down";
  if (!down) server.Start();
  const std::string url = down ? "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/config" : server.Url("/config");

  GameRun run(root / "data", root / "trace.jsonl", c.levels);
  run.sets = c.sets;
  run.sets.emplace_back("remote_config.url", url);
  ProcessResult result = RunGameProcess(run, root / "run");
  ASSERT_TRUE(result.Exited(0)) << result.Describe();
  EXPECT_EQ(nlohmann::json::parse(result.out, nullptr, false).value("levels", 0), c.levels) << result.out;

  const TraceFile trace = TraceFile::Read(run.traceFile);
  const std::vector<std::string> lines = trace.LogTexts();
  EXPECT_TRUE(InOrder(lines, c.lines)) << ::testing::PrintToString(c.lines) << " not in "
                                       << ::testing::PrintToString(ServiceLines(lines));
  EXPECT_EQ(CountStartingWith(lines, "Remote data loaded and ready."), c.fetched ? 1 : 0);
  EXPECT_EQ(CountStartingWith(lines, "----RC ApplyValue-----\nIsB: True"), c.fetched ? 1 : 0);
  EXPECT_EQ(trace.LogTexts("error"), std::vector<std::string>{});
  // Levels went on being played while the fetch was answered.
  EXPECT_EQ(trace.OfKind("scene").size(), 1u + 3u * static_cast<unsigned>(c.levels));
  server.Stop();
  fs::remove_all(root);
}

std::vector<RemoteCase> RemoteCases() {
  auto failedWith = [](std::string why) {
    return std::vector<std::string>{"Remote configuration fetch failed: " + why, kFailed[0], kFailed[1]};
  };
  return {
      {"Down", 200, kGoodDocument, 0, failedWith(""), false},
      {"SlowPastTheTimeout", 200, kGoodDocument, 1500, failedWith("Operation timed out"), false, 25,
       {{"remote_config.timeout_seconds", "0.3"}}},
      {"SlowButAnswered", 200, kGoodDocument, 300,
       {"Fetch completed successfully!", "Remote data loaded and ready.", "----RC ApplyValue-----\nIsB: True"}, true,
       25},
      {"Throttled", 429, "{}", 0, {"Fetch encountered an error.", "Fetch throttled until "}, false},
      {"ServerError", 500, "oops", 0, failedWith("the server answered HTTP 500"), false},
      {"MalformedJson", 200, R"({"entries": {"IsB": "true",)", 0, failedWith("the document is not valid JSON"), false},
      {"TenMegabyteBody", 200, std::string(10 << 20, ' ') + kGoodDocument, 0,
       failedWith("the answer is larger than 1048576 bytes"), false},
      {"EntriesOfTheWrongType", 200, R"({"entries": ["IsB", "true"]})", 0,
       failedWith("the document has no \"entries\" object"), false},
      {"ValuesOfTheWrongType", 200,
       R"({"entries": {"IsB": "true", "InterstitialInterval": [30], "ConversionPlayTimes": {"a": 1},
           "InterstitialFirstShow": "soon", "PushTextNumberList": 7}})",
       0,
       {"Remote configuration entries that are not values were skipped: ConversionPlayTimes, InterstitialInterval",
        "Fetch completed successfully!", "Remote data loaded and ready."},
       true},
  };
}

INSTANTIATE_TEST_SUITE_P(Server, RemoteConfigFaults, ::testing::ValuesIn(RemoteCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- analytics ------------------------------------------------------------------------------------------

// An analytics receiver whose answers the test sets; it keeps every event it acknowledged.
class Receiver {
 public:
  enum class Mode { Accept, Fail500, Throttle429, TooSlow, Flaky };

  Receiver() {
    server_.server().Post("/events", [this](const httplib::Request& request, httplib::Response& response) {
      Mode mode = mode_.load();
      if (mode == Mode::Flaky) mode = posts_++ % 2 == 0 ? Mode::Fail500 : Mode::Accept;
      switch (mode) {
        case Mode::Fail500: response.status = 500; return;
        case Mode::Throttle429: response.status = 429; return;
        case Mode::TooSlow:
          std::this_thread::sleep_for(600ms);
          response.status = 503;
          return;
        default: break;
      }
      auto body = nlohmann::json::parse(request.body, nullptr, false);
      std::lock_guard lock(mutex_);
      for (const auto& event : body["events"]) {
        if (!seen_.insert(event.value("event_id", "")).second) ++repeats_;
        received_.push_back(event);
      }
      response.status = 200;
      response.set_content("{}", "application/json");
    });
    server_.Start();
  }
  void SetMode(Mode mode) { mode_ = mode; }
  std::string Url() const { return server_.Url("/events"); }
  std::vector<nlohmann::json> Received() {
    std::lock_guard lock(mutex_);
    return received_;
  }
  int Repeats() {
    std::lock_guard lock(mutex_);
    return repeats_;
  }

 private:
  LocalHttpServer server_;
  std::atomic<Mode> mode_{Mode::Accept};
  std::atomic<int> posts_{0};
  std::mutex mutex_;
  std::set<std::string> seen_;
  std::vector<nlohmann::json> received_;
  int repeats_ = 0;
};

// One event as the trace wrote it and as an outbox or receiver holds it.
std::string EventKey(const std::string& name, const nlohmann::json& parameters) {
  return name + " " + parameters.dump();
}

TEST(AnalyticsEndpointFaults, EveryEventArrivesOnceWhateverTheEndpointDid) {
  const fs::path root = FreshFolder("analytics");
  const fs::path data = root / "data";
  Receiver receiver;
  struct Step {
    const char* name;
    std::optional<Receiver::Mode> mode;  // nothing: nobody listens
    std::string failure;                 // the start of the warning each failed upload logs; "" for none
    int levels = 5;                      // enough play for the uploads to fail (and be retried) meanwhile
  };
  const std::vector<Step> steps = {
      {"down", std::nullopt, "Analytics upload failed ("},
      {"500", Receiver::Mode::Fail500, "Analytics upload failed (HTTP 500); retrying in "},
      {"429", Receiver::Mode::Throttle429, "Analytics upload failed (HTTP 429); retrying in "},
      {"too slow", Receiver::Mode::TooSlow, "Analytics upload failed (Operation timed out", 20},
      {"flaky", Receiver::Mode::Flaky, "Analytics upload failed (HTTP 500); retrying in "},
      {"back", Receiver::Mode::Accept, "", 8},
  };
  const std::string downUrl = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/events";
  std::multiset<std::string> logged;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    if (step.mode) receiver.SetMode(*step.mode);
    const fs::path trace = root / ("trace-" + std::to_string(i) + ".jsonl");
    GameRun run(data, trace, step.levels);
    run.seed = static_cast<std::uint32_t>(11 + i);
    run.sets = {{"analytics.endpoint", step.mode ? receiver.Url() : downUrl},
                // Short only where the endpoint is too slow: an answer after the timeout is not an answer.
                {"analytics.timeout_seconds", step.mode == Receiver::Mode::TooSlow ? "0.2" : "5"},
                {"analytics.retry_initial_seconds", "0.02"},
                {"analytics.retry_max_seconds", "0.05"}};
    ProcessResult result = RunGameProcess(run, root / "run");
    ASSERT_TRUE(result.Exited(0)) << step.name << ": " << result.Describe();
    EXPECT_EQ(nlohmann::json::parse(result.out, nullptr, false).value("levels", 0), run.levels) << step.name;

    const TraceFile t = TraceFile::Read(trace);
    for (const auto& event : t.OfKind("analytics")) {
      logged.insert(EventKey(event.value("name", ""), nlohmann::json::parse(event.value("parameters", "{}"))));
    }
    if (!step.failure.empty()) {
      EXPECT_GE(CountStartingWith(t.LogTexts("warning"), step.failure), 1)
          << step.name << ": " << ::testing::PrintToString(ServiceLines(t.LogTexts("warning")));
    }
    EXPECT_EQ(t.LogTexts("error"), std::vector<std::string>{}) << step.name;
  }

  // What arrived and what still waits in the outbox are, together, exactly what the game logged.
  std::multiset<std::string> accounted;
  std::set<std::string> arrivedIds;
  for (const auto& event : receiver.Received()) {
    accounted.insert(EventKey(event.value("name", ""), event["parameters"]));
    arrivedIds.insert(event.value("event_id", ""));
  }
  std::string error;
  auto waiting = sdk::ReadOutboxFile(data / sdk::kAnalyticsOutboxFile, error);
  ASSERT_TRUE(waiting) << error;
  for (const auto& record : *waiting) {
    accounted.insert(EventKey(record.name, nlohmann::json::parse(record.parameters)));
    EXPECT_EQ(arrivedIds.count(record.eventId), 0u)
        << "an acknowledged event is still waiting to be sent again";
  }
  EXPECT_EQ(receiver.Repeats(), 0) << "events were delivered twice";
  EXPECT_EQ(accounted, logged);
  EXPECT_GT(receiver.Received().size(), waiting->size()) << "the endpoint that came back received the backlog";
  fs::remove_all(root);
}

// ---- the same run every time ------------------------------------------------------------------------------

// What the analytics outbox holds, each event without what differs between any two runs by design: its id,
// its session and its wall-clock time.
std::vector<std::string> OutboxEvents(const fs::path& dataDir, const fs::path& outputDir) {
  GameProcess events({"--data-dir", dataDir.string(), "events"}, outputDir);
  ProcessResult printed = events.Wait(std::chrono::seconds(30));
  EXPECT_TRUE(printed.Exited(0)) << printed.Describe();
  std::vector<std::string> out;
  std::istringstream lines(printed.out);
  for (std::string line; std::getline(lines, line);) {
    auto event = nlohmann::json::parse(line);
    out.push_back(event.value("name", "") + " " + event["parameters"].dump());
  }
  return out;
}

TEST(RemoteConfigReplay, ASeedAndAServerGiveTheSameRunEveryTime) {
  // Fetched values that change the run (interstitial pacing, conversion events), answered after a delay:
  // whether the game sees them when it uses them must not depend on the network's or the threads' timing.
  LocalHttpServer server;
  server.server().Get("/x", [](const httplib::Request&, httplib::Response& response) {
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    response.set_content(R"({"entries": {"InterstitialFirstShow": "1", "InterstitialInterval": "5",
                         "ConversionPlayTimes": "1,2,3", "IsB": "true"}})",
                         "application/json");
  });
  server.Start();
  const fs::path root = FreshFolder("replay");
  std::vector<std::string> summaries;
  std::vector<std::vector<std::string>> outboxes;
  for (int i = 0; i < 5; ++i) {
    GameRun run(root / ("data-" + std::to_string(i)), {}, 20);
    run.seed = 1;
    run.sets = {{"remote_config.url", server.Url("/x")}};
    ProcessResult result = RunGameProcess(run, root / "run");
    ASSERT_TRUE(result.Exited(0)) << result.Describe();
    auto summary = nlohmann::json::parse(result.out, nullptr, false);
    ASSERT_TRUE(summary.is_object()) << result.out;
    summary.erase("wallTime");
    summaries.push_back(summary.dump());
    outboxes.push_back(OutboxEvents(run.dataDir, root / "events"));
  }
  for (int i = 1; i < 5; ++i) {
    EXPECT_EQ(summaries[i], summaries[0]) << "run " << i;
    EXPECT_EQ(outboxes[i], outboxes[0]) << "run " << i;
  }
  // The fetched values were in use: the first level already counts as a conversion.
  EXPECT_EQ(std::count(outboxes[0].begin(), outboxes[0].end(), "level_1 {}"), 1) << summaries[0];
  server.Stop();
  fs::remove_all(root);
}

}  // namespace
}  // namespace wc::reliability
