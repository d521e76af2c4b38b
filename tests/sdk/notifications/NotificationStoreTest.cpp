/*
 * Checks how a notification schedule is saved to disk and read back, and what happens when the
 * file is damaged, too large, unwritable or shared. The fixture gives each test an empty folder,
 * one store on it and a log capture; a test either saves a schedule or writes raw text to the
 * store's path, then loads into a fresh schedule. A file rejected as a whole is renamed with
 * ".corrupt-" in its name, while a file with some bad entries stays in place and loses only those
 * entries. The log capture shows which of these paths was taken.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "sdk/notifications/NotificationStore.h"
#include "tests/engine/prefs/TempDir.h"

namespace wc::notifications {
namespace {

using namespace std::chrono_literals;

class NotificationStoreTest : public ::testing::Test {
 protected:
  // Goes around Save() so that a test can plant any bytes. The temporary stream closes at the end
  // of the statement, so the text is on disk before Load() runs.
  void Write(const std::string& text) { std::ofstream(store.path(), std::ios::binary) << text; }
  // Lists the renamed files by the ".corrupt-" in their names; an empty result means no file was
  // rejected.
  std::vector<std::filesystem::path> SetAside() const {
    std::vector<std::filesystem::path> out;
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
      if (e.path().filename().string().find(".corrupt-") != std::string::npos) out.push_back(e.path());
    return out;
  }
  prefs::testing::TempDir dir;
  NotificationStore store{dir.path()};
  LogCapture log;
};

TEST_F(NotificationStoreTest, KeepsEverythingAcrossASaveAndLoad) {
  NotificationSchedule s;
  NotificationChannel c;
  c.id = "regularly";
  c.name = "regularly push";
  c.description = "Notification is pushed regularly";
  c.importance = Importance::High;
  c.canShowBadge = true;
  c.vibrationPattern = {0, 250, 100, 250};
  c.lockScreenVisibility = LockScreenVisibility::Private;
  s.RegisterChannel(c);
  Notification n;
  n.title = "【🐟It's time to fishing🐟】";
  n.text = "Let's get very big fihies😎";
  n.smallIcon = "icon_s";
  n.largeIcon = "icon_l";
  // The odd 123 ms shows that the time is kept to the millisecond; a file holding whole seconds
  // would fail the comparison below.
  n.fireTime = WallTime(std::chrono::milliseconds(1'767'603'600'123));
  n.number = 1;
  n.intentData = "a \"quoted\" value";
  n.shouldAutoCancel = true;
  s.Add(n, "regularly");
  s.Add(n, "regularly");
  // One millisecond early takes nothing, so the two entries are still scheduled when the third is
  // added and all three come due together below.
  s.TakeDue(n.fireTime - 1ms);  // nothing due
  s.Add(n, "regularly");
  auto shown = s.TakeDue(n.fireTime);
  ASSERT_EQ(shown.size(), 3u);
  // Over 2'147'483'647, so reading it back as a signed 32-bit number would fail. The second Add()
  // got id 2, which is displayed()[1] after loading.
  s.FindDisplayed(2)->desktopId = 4'000'000'000u;
  // Added after TakeDue(), so it stays scheduled: the file holds one scheduled entry and three
  // displayed ones.
  s.Add(n, "regularly");
  ASSERT_TRUE(store.Save(s));

  NotificationSchedule loaded;
  store.Load(loaded);
  const NotificationChannel* lc = loaded.FindChannel("regularly");
  ASSERT_NE(lc, nullptr);
  EXPECT_EQ(lc->description, c.description);
  EXPECT_EQ(lc->importance, Importance::High);
  EXPECT_TRUE(lc->canShowBadge);
  // The pattern is set but the switch is not: the two are stored apart, and loading must not
  // derive one from the other.
  EXPECT_FALSE(lc->enableVibration);
  EXPECT_EQ(lc->vibrationPattern, c.vibrationPattern);
  EXPECT_EQ(lc->lockScreenVisibility, LockScreenVisibility::Private);
  ASSERT_EQ(loaded.scheduled().size(), 1u);
  const Notification& ln = loaded.scheduled()[0].notification;
  EXPECT_EQ(ln.title, n.title);
  EXPECT_EQ(ln.text, n.text);
  EXPECT_EQ(ln.fireTime, n.fireTime);
  EXPECT_EQ(ln.intentData, n.intentData);
  EXPECT_TRUE(ln.shouldAutoCancel);
  ASSERT_EQ(loaded.displayed().size(), 3u);
  EXPECT_EQ(loaded.displayed()[1].desktopId, std::optional<std::uint32_t>(4'000'000'000u));
  // An id the desktop never gave must come back as absent, not as 0.
  EXPECT_FALSE(loaded.displayed()[0].desktopId.has_value());
  EXPECT_EQ(loaded.nextId(), s.nextId());
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(NotificationStoreTest, AFileThatIsNotOursIsMovedAsideAndTheScheduleStartsEmpty) {
  // In turn: no JSON, JSON that is not an object, a version other than 1, and bytes that are not
  // valid UTF-8.
  for (const std::string& text : std::vector<std::string>{"not json at all", "[1, 2]", R"({"version": 2, "scheduled": []})",
                                 std::string("{\"version\": 1, \"channels\": [\xff\xfe]}")}) {
    Write(text);
    NotificationSchedule s;
    store.Load(s);
    EXPECT_TRUE(s.scheduled().empty()) << text;
    EXPECT_FALSE(std::filesystem::exists(store.path())) << text;
    EXPECT_TRUE(log.ContainsSubstring("was moved to")) << text;
    // Without this, the message from one text would satisfy the check for the next.
    log.Clear();
  }
  // Four rejected files leave four copies, so a later one must not overwrite an earlier one.
  EXPECT_EQ(SetAside().size(), 4u);
}

TEST_F(NotificationStoreTest, AnOversizedFileIsNotRead) {
  {
    std::ofstream out(store.path(), std::ios::binary);
    out << "{\"version\": 1, \"pad\": \"";
    // The padding alone fills the limit and the text around it goes over. The JSON is otherwise
    // well formed with version 1, so size is the reason for the rejection.
    out << std::string(NotificationStore::kMaxFileBytes, 'x') << "\"}";
  }
  NotificationSchedule s;
  store.Load(s);
  EXPECT_TRUE(log.ContainsSubstring("too large"));
  EXPECT_EQ(SetAside().size(), 1u);
}

TEST_F(NotificationStoreTest, BadEntriesAreSkippedOneByOne) {
  // A complete valid entry; with() copies it and replaces or adds one field, so each bad entry is
  // bad for a single reason.
  nlohmann::json good = {{"id", 3},           {"channel", "regularly"}, {"title", "t"},     {"text", "b"},
                         {"small_icon", ""},  {"large_icon", ""},       {"fire_time_ms", 5}, {"number", 1},
                         {"intent_data", ""}, {"auto_cancel", false}};
  auto with = [&](const char* key, nlohmann::json value) {
    auto j = good;
    j[key] = std::move(value);
    return j;
  };
  nlohmann::json root = {{"version", 1},
                         {"next_id", -7},
                         {"channels", {{{"id", "x"}}}},
                         {"scheduled",
                          {good, with("fire_time_ms", 1e300), with("fire_time_ms", -1),
                           with("fire_time_ms", std::numeric_limits<std::uint64_t>::max()), with("id", 0),
                           with("title", 42), "a text", with("number", -1)}},
                         {"displayed", {with("desktop_id", -5)}}};
  Write(root.dump());
  NotificationSchedule s;
  store.Load(s);
  ASSERT_EQ(s.scheduled().size(), 1u);
  EXPECT_EQ(s.scheduled()[0].id, 3);
  EXPECT_TRUE(s.channels().empty());
  EXPECT_TRUE(s.displayed().empty());
  EXPECT_EQ(s.nextId(), 1);
  // Entries are counted from 0 as they stand in the file: entry 0 is the good one and entry 1 has
  // the fire time 1e300, which no millisecond count can hold.
  EXPECT_TRUE(log.ContainsSubstring("entry 1 of \"scheduled\" is skipped"));
  EXPECT_TRUE(log.ContainsSubstring("entry 0 of \"channels\" is skipped"));
  EXPECT_TRUE(std::filesystem::exists(store.path()));  // kept: the good parts are still in it
}

TEST_F(NotificationStoreTest, AFolderThatCannotBeWrittenIsAWarningNotACrash) {
  NotificationStore nowhere(dir.path() / "missing" / "folder");
  NotificationSchedule s;
  // The parent folder "missing" does not exist either, so there is nowhere to put the file; Save()
  // reports this by its result and a warning.
  EXPECT_FALSE(nowhere.Save(s));
  EXPECT_TRUE(log.ContainsSubstring("cannot be saved"));
}


// Two copies of the game save the same file while a third reads it: the reader sees one whole file or the
// other, never a torn one, so a good file is never moved aside; no temporary file is left behind.
TEST_F(NotificationStoreTest, ConcurrentWritersNeverTearTheFile) {
  // The count tells afterwards whose file was read, 2 or 40. The long titles make the larger file
  // at least 80'000 bytes, which gives a torn read a chance to show.
  auto scheduleWith = [](int notifications) {
    NotificationSchedule s;
    NotificationChannel c;
    c.id = "regularly";
    s.RegisterChannel(c);
    Notification n;
    n.title = std::string(2000, 'x');
    n.fireTime = WallTime(std::chrono::milliseconds(1'767'603'600'000));
    for (int i = 0; i < notifications; ++i) s.Add(n, "regularly");
    return s;
  };
  const NotificationSchedule small = scheduleWith(2), large = scheduleWith(40);
  std::atomic<bool> stop = false;
  auto writer = [&](const NotificationSchedule& s) {
    // Each thread has its own store on the shared folder, like separate copies of the game, so no
    // lock inside one store object can order the writes.
    NotificationStore own(dir.path());
    while (!stop) own.Save(s);
  };
  std::thread a(writer, std::cref(small)), b(writer, std::cref(large));
  std::size_t loads = 0;
  // Ends at the first file moved aside, since that already fails the test.
  for (; loads < 300 && SetAside().empty(); ++loads) {
    NotificationSchedule loaded;
    NotificationStore(dir.path()).Load(loaded);
    const std::size_t n = loaded.scheduled().size();
    // 0 is allowed for a load that comes before the first save. This must not become an ASSERT:
    // returning with the threads unjoined would end the process.
    EXPECT_TRUE(n == 0 || n == 2 || n == 40) << n;
  }
  stop = true;
  a.join();
  b.join();
  EXPECT_TRUE(SetAside().empty()) << "a good file was moved aside after " << loads << " loads";
  // Runs after both joins, so a temporary file still in use cannot be mistaken for one left
  // behind.
  for (auto& e : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_EQ(e.path().filename(), NotificationStore::kFileName) << "left behind: " << e.path();
  }
}

}  // namespace
}  // namespace wc::notifications
