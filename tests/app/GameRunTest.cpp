// The whole game headless through the app's own start-up path (RunGame with the real services on a fresh
// data folder), as `wendlecove --headless` runs it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "app/Boot.h"
#include "app/GameRun.h"
#include "app/GameSession.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/core/WorkQueue.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "sdk/remote_config/RemoteConfigService.h"

#ifndef WC_SERVICE_KEYS
#error "WC_SERVICE_KEYS must list the build's service keys"
#endif

namespace wc::testing {
namespace {

std::filesystem::path FreshDir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("wc-run-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The process's settings and components, once, as main() makes them.
class GameRunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Settings& settings = Context::Current().Get<Settings>();
    app::DefineAllSettings(settings);
    settings.SetFromText("engine.random_seed", "7", "test");
    // No desktop notification service on a test machine; the schedule is still kept on disk.
    settings.SetFromText("notifications.desktop", "false", "test");
    app::ApplyAllSettings(settings);
    app::RegisterAllComponents(Context::Current().Get<ComponentRegistry>());
  }
};

// With LeakSanitizer (the asan preset) this is the leak check over a thousand scene loads.
TEST_F(GameRunTest, AThousandLoadsOfTheShippedScenesStartCleanly) {
  const auto dataDir = FreshDir("loads");
  const char* scenes[] = {"LoadingScene", "TitleScene", "Preview"};
  Log::SetConsoleEnabled(false);
  LogCapture log;
  for (int i = 0; i < 1000; ++i) {
    app::RunOptions options;
    options.headless = true;
    options.frames = 2;
    options.scene = scenes[i % 3];
    options.dataDir = dataDir;
    ASSERT_EQ(app::RunGame(options), 0) << "load " << i << " of " << options.scene << ": "
                                        << (log.Texts().empty() ? "" : log.Texts().back());
  }
  for (const auto& line : log.Lines()) EXPECT_LT(line.level, LogLevel::Error) << line.text;
  std::filesystem::remove_all(dataDir);
}

TEST_F(GameRunTest, NoServiceKeyReachesALogLineTheTraceOrTheDataFolder) {
  std::vector<std::string> keys;
  std::stringstream list(WC_SERVICE_KEYS);
  for (std::string key; std::getline(list, key, ',');) {
    if (!key.empty()) keys.push_back(key);
  }
  ASSERT_FALSE(keys.empty()) << "the build names no service key";

  const auto dir = FreshDir("keys");
  app::RunOptions options;
  options.headless = true;
  options.dataDir = dir / "data";
  options.traceFile = dir / "trace.jsonl";
  // The bot plays a few levels (results, coins, ads, analytics events), with a trip to the background and back.
  options.autoplayLevels = 5;
  options.frames = 60 * 60 * 10;  // a bound, should the bot stall
  options.pauseAt = 20;
  options.resumeAt = 25;
  Log::SetConsoleEnabled(true);
  LogCapture log;
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int exitCode = app::RunGame(options);
  const std::string console = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(exitCode, 0) << console;

  std::vector<std::pair<std::string, std::string>> places;  // what was written, and where
  for (const std::string& line : log.Texts()) places.emplace_back(line, "log line");
  places.emplace_back(console, "console");
  places.emplace_back(ReadBytes(*options.traceFile), "trace");
  ASSERT_NE(places.back().first.find("\"name\":\"GameScene\""), std::string::npos) << "the bot played no level";
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(*options.dataDir)) {
    if (!entry.is_regular_file()) continue;
    places.emplace_back(ReadBytes(entry.path()), entry.path().string());
    ++files;
  }
  EXPECT_GT(files, 0) << "the run wrote no save data";
  for (const std::string& key : keys) {
    for (const auto& [text, where] : places) EXPECT_EQ(text.find(key), std::string::npos) << "a key in " << where;
  }
  std::filesystem::remove_all(dir);
}

// Each long-lived service once, whether the first scene holds the services (the loading scene) or the run
// brings them along (any other scene): no copy is made only to be destroyed again.
TEST_F(GameRunTest, AStartMakesEachServiceOnce) {
  const auto dataDir = FreshDir("once");
  Log::SetConsoleEnabled(false);
  for (const char* scene : {"LoadingScene", "TitleScene"}) {
    LogCapture log;
    app::RunOptions options;
    options.headless = true;
    options.frames = 3;
    options.scene = scene;
    options.dataDir = dataDir;
    ASSERT_EQ(app::RunGame(options), 0) << scene;
    for (const std::string& line : log.Texts()) {
      EXPECT_EQ(line.find("既に別のゲームオブジェクト"), std::string::npos) << scene << ": " << line;
    }
    EXPECT_EQ(log.Count("IronSourceInit: starting the ad service"), 1) << scene;
    EXPECT_EQ(log.Count("IronSourceManager: initialising the ad service"), 1) << scene;
  }
  std::filesystem::remove_all(dataDir);
}

// A failure while the services are being made (here a build that lacks the analytics settings) ends the run
// with exit code 1 and the cause in the log, and leaves no service installed.
TEST_F(GameRunTest, AFailureWhileTheServicesAreMadeEndsTheRunWithItsCause) {
  const auto dataDir = FreshDir("unprepared");
  pid_t child = fork();
  if (child == 0) {
    Log::SetConsoleEnabled(false);
    LogCapture log;
    Settings& settings = Context::Current().Get<Settings>();
    settings = Settings();
    settings.Define("engine.first_scene", std::string("LoadingScene"), "scene a run starts in");
    sdk::DefineRemoteConfigSettings(settings);  // the first service is made, the second cannot be
    app::RunOptions options;
    options.headless = true;
    options.frames = 3;
    options.dataDir = dataDir;
    int code = 0;
    try {
      code = app::RunGame(options);
    } catch (...) {
      _exit(99);  // escaped the run, as it would escape main
    }
    const bool logged = log.ContainsSubstring("unknown setting 'analytics.endpoint'");
    const bool withdrawn = Context::Current().FindShared<sdk::RemoteConfigService>() == nullptr;
    bool storeReleased = false;
    try {
      prefs::PlayerPrefs::Store();
    } catch (const prefs::PrefsError&) {
      storeReleased = true;
    }
    _exit(code == 1 && logged && withdrawn && storeReleased ? 0 : 10 + code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the run ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "99: the exception escaped; 10 + code: a wrong exit code, no log line of "
                                       "the cause, a service left installed or the store kept";
  std::filesystem::remove_all(dataDir);
}

TEST_F(GameRunTest, ASessionIsDrivenOneFrameACallAndStopsAtItsFrameLimit) {
  const auto dir = FreshDir("frames");
  app::RunOptions options;
  options.headless = true;
  options.frames = 10;
  options.dataDir = dir;
  Log::SetConsoleEnabled(false);
  app::GameSession session(options);
  ASSERT_TRUE(session.Start());
  int calls = 1;
  while (session.Frame()) ++calls;
  EXPECT_EQ(calls, 10);
  EXPECT_FALSE(session.Frame());
  EXPECT_EQ(session.Finish(), 0);
  std::filesystem::remove_all(dir);
}

// A headless run without the bot says what it played as it ends; one without a frame limit says, once, that
// it goes on until it is stopped.
TEST_F(GameRunTest, AHeadlessRunSaysWhatItPlayedAndWhenItStops) {
  const auto dir = FreshDir("summary");
  Log::SetConsoleEnabled(false);
  for (int frames : {30, -1}) {
    LogCapture log;
    app::RunOptions options;
    options.headless = true;
    options.frames = frames;
    options.dataDir = dir;
    app::GameSession session(options);
    ASSERT_TRUE(session.Start());
    // Calls, not frames: a call while the clock waits for the remote configuration runs no frame.
    for (int calls = 0; calls < 30 && session.Frame(); ++calls) {
    }
    if (frames < 0) session.RequestLeave();
    while (session.Frame()) {
    }
    EXPECT_EQ(session.Finish(), 0);
    const std::string expected = frames < 0 ? "Played " : "Played 30 frames, 0.5 game seconds; scenes: LoadingScene";
    int untilStopped = 0, played = 0;
    for (const auto& line : log.Lines()) {
      untilStopped += line.text.rfind("Headless with neither --frames nor --autoplay", 0) == 0;
      played += line.text.rfind(expected, 0) == 0;
    }
    EXPECT_EQ(untilStopped, frames < 0 ? 1 : 0) << frames;
    EXPECT_EQ(played, 1) << frames << ": " << ::testing::PrintToString(log.Texts());
  }
  std::filesystem::remove_all(dir);
}

// A first scene that does not exist ends the start with the scenes there are and the folder they are in.
TEST_F(GameRunTest, AMissingFirstSceneListsTheScenesThereAre) {
  const auto dir = FreshDir("no-scene");
  Log::SetConsoleEnabled(false);
  LogCapture log;
  app::RunOptions options;
  options.headless = true;
  options.frames = 5;
  options.scene = "Nope";
  options.dataDir = dir;
  app::GameSession session(options);
  EXPECT_FALSE(session.Start());
  EXPECT_EQ(session.Finish(), 1);
  std::string listing;
  for (const auto& line : log.Lines())
    if (line.level == LogLevel::Error && line.text.rfind("The scenes in ", 0) == 0) listing = line.text;
  EXPECT_NE(listing.find("scenes: "), std::string::npos) << listing;
  EXPECT_NE(listing.find("GameScene"), std::string::npos) << listing;
  EXPECT_NE(listing.find("TitleScene"), std::string::npos) << listing;
  std::filesystem::remove_all(dir);
}

// A run with a picture shows its first scene before the save store opens: the first frame is drawn with no
// store installed and no service made (here without worker threads, where nothing is made beside the frame),
// and the second frame takes them in before it runs. The bot, which reads saved values, waits for them too.
TEST_F(GameRunTest, ARunWithAPictureDrawsItsFirstFrameBeforeTheSaveStoreOpens) {
  const auto dir = FreshDir("picture-first");
  app::RunOptions options;
  options.headless = true;
  options.screenshotDir = dir / "shots";
  options.frames = 3;
  options.autoplayLevels = 1;
  options.scene = "LoadingScene";
  options.dataDir = dir / "data";
  Log::SetConsoleEnabled(false);
  LogCapture log;
  WorkQueue::SetDefaultMode(WorkMode::MainLoop);
  {
    app::GameSession session(options);
    ASSERT_TRUE(session.Start());
    if (!log.ContainsSubstring("Display open")) {
      WorkQueue::SetDefaultMode(WorkMode::Threaded);
      GTEST_SKIP() << "no offscreen GL on this machine";
    }
    EXPECT_FALSE(Context::HasInCurrent<prefs::PrefsStore>());
    ASSERT_TRUE(session.Frame());
    EXPECT_TRUE(log.ContainsSubstring("First frame drawn"));
    EXPECT_FALSE(Context::HasInCurrent<prefs::PrefsStore>());
    EXPECT_EQ(log.Count("IronSourceInit: starting the ad service"), 0);
    ASSERT_TRUE(session.Frame());
    EXPECT_TRUE(Context::HasInCurrent<prefs::PrefsStore>());
    EXPECT_EQ(log.Count("IronSourceInit: starting the ad service"), 1);
    EXPECT_FALSE(session.Frame());
    EXPECT_EQ(session.Finish(), 0);
  }
  WorkQueue::SetDefaultMode(WorkMode::Threaded);
  EXPECT_FALSE(Context::HasInCurrent<prefs::PrefsStore>());
  for (const auto& line : log.Lines()) EXPECT_LT(line.level, LogLevel::Error) << line.text;
  std::filesystem::remove_all(dir);
}

// Left while its first frame is on the screen, a run whose services are still being made on a worker ends
// cleanly: it waits for them, takes them down and keeps no store.
TEST_F(GameRunTest, ARunLeftBeforeItsServicesAreInEndsCleanly) {
  const auto dir = FreshDir("left-early");
  for (int frames : {0, 1}) {
    app::RunOptions options;
    options.headless = true;
    options.screenshotDir = dir / "shots";
    options.scene = "LoadingScene";
    options.dataDir = dir / "data";
    Log::SetConsoleEnabled(false);
    LogCapture log;
    app::GameSession session(options);
    ASSERT_TRUE(session.Start());
    for (int i = 0; i < frames; ++i) ASSERT_TRUE(session.Frame());
    session.RequestLeave();
    EXPECT_FALSE(session.Frame());
    EXPECT_EQ(session.Finish(), 0) << frames;
    EXPECT_FALSE(Context::HasInCurrent<prefs::PrefsStore>()) << frames;
    for (const auto& line : log.Lines()) EXPECT_LT(line.level, LogLevel::Error) << line.text;
  }
  std::filesystem::remove_all(dir);
}

TEST_F(GameRunTest, WithoutWorkerThreadsTheBotPlaysTheSameRun) {
  // The browser's default: queued work runs a share of every frame on the main thread.
  auto play = [](const std::string& name) {
    const auto dir = FreshDir(name);
    app::RunOptions options;
    options.headless = true;
    options.autoplayLevels = 2;
    options.frames = 60 * 60 * 10;  // a bound, should the bot stall
    options.dataDir = dir;
    Log::SetConsoleEnabled(false);
    ::testing::internal::CaptureStdout();
    app::GameSession session(options);
    if (session.Start()) {
      while (session.Frame()) session.Idle();
    }
    EXPECT_EQ(session.Finish(), 0) << name;
    std::string summary = ::testing::internal::GetCapturedStdout();
    std::filesystem::remove_all(dir);
    return summary.substr(0, summary.find(",\"wallTime\""));
  };
  const std::string threaded = play("threaded");
  WorkQueue::SetDefaultMode(WorkMode::MainLoop);
  const std::string mainLoop = play("main-loop");
  WorkQueue::SetDefaultMode(WorkMode::Threaded);
  EXPECT_NE(threaded.find("\"levels\":2"), std::string::npos) << threaded;
  EXPECT_EQ(mainLoop, threaded);
}

}  // namespace
}  // namespace wc::testing
