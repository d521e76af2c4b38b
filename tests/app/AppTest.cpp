#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/CoreDumps.h"
#include "app/Boot.h"
#include "app/DataFolderLock.h"
#include "app/PrefsCommand.h"
#include "app/RunOptions.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"

namespace wc::testing {
namespace {

std::filesystem::path FreshDir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("wc-app-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// log.level sets what the console shows; a level it does not know keeps the default and says so.
TEST(SettingsTest, TheLogLevelSettingSetsTheConsoleLevel) {
  struct Case {
    const char* text;
    LogLevel level;
    bool warned;
  };
  for (const Case& c : {Case{"debug", LogLevel::Debug, false}, Case{"error", LogLevel::Error, false},
                        Case{"loud", LogLevel::Info, true}, Case{"info", LogLevel::Info, false}}) {
    Settings s;
    app::DefineAllSettings(s);
    s.SetFromText("log.level", c.text, "--set");
    LogCapture log;
    app::ApplyAllSettings(s);
    EXPECT_EQ(Log::ConsoleLevel(), c.level) << c.text;
    EXPECT_EQ(log.ContainsSubstring("log.level \"" + std::string(c.text) + "\" is not one of"), c.warned) << c.text;
  }
}

TEST(SettingsTest, FileThenEnvironmentThenCommandLine) {
  Settings s;
  s.Define("ads.fill_rate", 1.0, "");
  s.Define("remote_config.url", std::string(), "");
  s.Define("engine.random_seed", std::int64_t{0}, "");
  auto dir = FreshDir("settings");
  std::ofstream(dir / "config.toml") << "[ads]\nfill_rate = 0.5\n[remote_config]\nurl = \"http://file\"\n"
                                        "[engine]\nrandom_seed = 3\n";
  s.ApplyTomlFile((dir / "config.toml").string());
  EXPECT_DOUBLE_EQ(s.GetDouble("ads.fill_rate"), 0.5);
  ::setenv("WENDLECOVE_REMOTE_CONFIG_URL", "http://env", 1);
  s.ApplyEnvironment();
  ::unsetenv("WENDLECOVE_REMOTE_CONFIG_URL");
  EXPECT_EQ(s.GetString("remote_config.url"), "http://env");
  s.SetFromText("engine.random_seed", "9", "--set");
  EXPECT_EQ(s.GetInt("engine.random_seed"), 9);
}

TEST(SettingsTest, UnknownKeysAndWrongTypesNameTheKey) {
  Settings s;
  s.Define("ads.fill_rate", 1.0, "");
  s.Define("engine.headless_audio", false, "");
  auto dir = FreshDir("bad");
  struct Case {
    std::string toml;
    std::string expected;
  };
  for (const Case& c : {Case{"[ads]\nfil_rate = 0.5\n", "unknown setting 'ads.fil_rate'"},
                        Case{"[ads]\nfill_rate = \"half\"\n", "setting 'ads.fill_rate' must be a number"},
                        Case{"[ads\n", "config.toml"}}) {
    std::ofstream(dir / "config.toml") << c.toml;
    try {
      s.ApplyTomlFile((dir / "config.toml").string());
      ADD_FAILURE() << c.toml;
    } catch (const SettingsError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(s.SetFromText("engine.headless_audio", "yes", "--set"), SettingsError);
  EXPECT_THROW(s.SetFromText("nope", "1", "--set"), SettingsError);
}

// A number setting that is not finite (a timeout of NaN would reach a float-to-int conversion) is refused
// with its name, from the command line and from the file alike, and the setting keeps its value.
TEST(SettingsTest, NumbersThatAreNotFiniteAreRefused) {
  Settings s;
  s.Define("analytics.timeout_seconds", 10.0, "");
  for (const char* text : {"nan", "NAN", "inf", "-inf", "infinity", "1e999"}) {
    try {
      s.SetFromText("analytics.timeout_seconds", text, "--set");
      ADD_FAILURE() << text;
    } catch (const SettingsError& e) {
      EXPECT_NE(std::string(e.what()).find("setting 'analytics.timeout_seconds' must be a finite number"),
                std::string::npos)
          << e.what();
    }
  }
  auto dir = FreshDir("finite");
  for (const char* value : {"nan", "-inf"}) {
    std::ofstream(dir / "config.toml") << "[analytics]\ntimeout_seconds = " << value << "\n";
    EXPECT_THROW(s.ApplyTomlFile((dir / "config.toml").string()), SettingsError) << value;
  }
  EXPECT_DOUBLE_EQ(s.GetDouble("analytics.timeout_seconds"), 10.0);
  s.SetFromText("analytics.timeout_seconds", "2.5", "--set");
  EXPECT_DOUBLE_EQ(s.GetDouble("analytics.timeout_seconds"), 2.5);
}

// Every number the game reads from its settings has a range, and its default lies inside it.
TEST(SettingsTest, EveryNumberSettingHasARange) {
  Settings s;
  app::DefineAllSettings(s);
  int numbers = 0;
  for (const auto& [key, entry] : s.entries()) {
    if (entry.defaultValue.index() != 1 && entry.defaultValue.index() != 2) continue;
    ++numbers;
    EXPECT_TRUE(entry.range.has_value()) << key;
    EXPECT_FALSE(Settings::RangeText(entry).empty()) << key;
  }
  EXPECT_GT(numbers, 10);
}

// Without HOME and XDG_DATA_HOME the save data goes below the home the password database names, never below
// the working folder.
TEST(FoldersTest, WithoutHomeTheDataFolderIsInThePasswordDatabasesHome) {
  const char* home = std::getenv("HOME");
  const std::string savedHome = home ? home : "";
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const std::string savedXdg = xdg ? xdg : "";
  ::unsetenv("HOME");
  ::unsetenv("XDG_DATA_HOME");
  const passwd* entry = ::getpwuid(::getuid());
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(app::ResolveDataDir(std::nullopt),
            std::filesystem::path(entry->pw_dir) / ".local/share" / "wendlecove");
  if (home) ::setenv("HOME", savedHome.c_str(), 1);
  if (xdg) ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
}

// The lock is the open file's: a second holder in the same process is refused like another process, and the
// lock is free again as soon as the first lets go.
TEST(DataFolderLockTest, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
  auto dir = FreshDir("lock");
  {
    app::DataFolderLock first(dir);
    ASSERT_TRUE(first.held()) << first.error();
    app::DataFolderLock second(dir);
    EXPECT_FALSE(second.held());
    EXPECT_EQ(second.error(), "another copy of the game is already running on the data folder " + dir.string() +
                                  " (process " + std::to_string(::getpid()) + ")");
  }
  app::DataFolderLock again(dir);
  EXPECT_TRUE(again.held()) << again.error();
}

TEST(PrefsCommandTest, SetGetListDelete) {
  auto dir = FreshDir("prefs");
  std::ostringstream out, err;
  auto run = [&](std::vector<std::string> args) {
    out.str("");
    err.str("");
    return app::RunPrefsCommand(dir, args, out, err);
  };
  EXPECT_EQ(run({"set", "TotalCoin", "300"}), 0);
  EXPECT_EQ(run({"set", "Name", "x'); DROP TABLE prefs; --"}), 0);
  EXPECT_EQ(run({"set", "Big", "99999999999"}), 0);  // too big for an int: stored as text
  EXPECT_EQ(run({"list"}), 0);
  EXPECT_EQ(out.str(), "{\"Big\":\"99999999999\",\"Name\":\"x'); DROP TABLE prefs; --\",\"TotalCoin\":300}\n");
  EXPECT_EQ(run({"get", "TotalCoin"}), 0);
  EXPECT_EQ(out.str(), "300\n");
  EXPECT_EQ(run({"delete", "TotalCoin"}), 0);
  EXPECT_EQ(run({"get", "TotalCoin"}), 1);
  EXPECT_EQ(run({"frobnicate"}), 2);
  EXPECT_EQ(run({"set", "OnlyKey"}), 2);
  const std::string lastError = err.str();
  EXPECT_EQ(std::count(lastError.begin(), lastError.end(), '\n'), 1);
}

// A release build's process cannot be dumped, so no core file carries the services' keys; the check runs in
// a child, since the mark stays with the process.
TEST(CoreDumpsTest, AReleaseBuildMarksItselfNotDumpable) {
  pid_t child = fork();
  if (child == 0) {
    app::KeepSecretsOutOfCoreDumps();
    _exit(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
#ifdef NDEBUG
  EXPECT_EQ(WEXITSTATUS(status), 0);
#else
  EXPECT_EQ(WEXITSTATUS(status), 1);
#endif
}

}  // namespace
}  // namespace wc::testing
