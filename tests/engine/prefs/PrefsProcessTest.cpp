// Several connections and processes on one data folder, and a process killed in the middle of its writes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "tests/engine/prefs/TempDir.h"

namespace wc::prefs {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::TempDir;

std::string KeyOf(int i) { return "write/" + std::to_string(i); }

// Even writes are ints and odd ones texts, so both kinds are shown to survive.
void WriteNumber(PrefsStore& store, int i) {
  if (i % 2 == 0) {
    store.SetInt(KeyOf(i), i * 7 + 1);
  } else {
    store.SetString(KeyOf(i), "text " + std::to_string(i));
  }
}

// Works the expected value out again from i alone: write 4 is the int 4 * 7 + 1 = 29, write 5 the
// text "text 5".
void ExpectNumber(PrefsStore& store, int i) {
  if (i % 2 == 0) {
    EXPECT_EQ(store.GetInt(KeyOf(i)), i * 7 + 1) << KeyOf(i);
  } else {
    EXPECT_EQ(store.GetString(KeyOf(i)), "text " + std::to_string(i)) << KeyOf(i);
  }
}

// A read from a pipe may return fewer bytes than asked for, so this loops until all have come.
// False means the writers closed their end first or the read failed.
bool ReadAll(int fd, void* data, std::size_t size) {
  auto* bytes = static_cast<char*>(data);
  while (size > 0) {
    ssize_t got = read(fd, bytes, size);
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

// Runs `body` in a child process that ends with its exit code and never returns into the test runner.
template <typename Body>
pid_t Spawn(Body body) {
  pid_t pid = fork();
  if (pid == 0) {
    int code = 1;
    try {
      // The child has its own copy of the process after fork, so this silences the child's log and
      // not the parent's.
      Log::SetConsoleEnabled(false);
      code = body();
    } catch (const std::exception& error) {
      fprintf(stderr, "child %d: %s\n", static_cast<int>(getpid()), error.what());
      code = 2;
    }
    // Skips the exit handlers and the flushing of stdio buffers copied from the parent, which
    // would otherwise print the runner's pending output twice. Objects local to the body, such as
    // its store, are already destroyed by now.
    _exit(code);
  }
  return pid;
}

// Gives -1 both when the wait fails and when a signal ended the child, so neither can pass for an
// exit code, which is 0 to 255.
int WaitExitCode(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(PrefsProcesses, KilledRightAfterAcknowledgedWritesKeepsEveryOne) {
  TempDir dir;
  constexpr int kAcknowledged = 150;
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);

  pid_t child = Spawn([&] {
    close(pipeFds[0]);
    auto store = PrefsStore::Open(dir.path());
    // Keeps writing until killed, so the kill lands while later writes are in flight.
    for (std::int32_t i = 0; i < 1'000'000; ++i) {
      WriteNumber(*store, i);
      // Sent only after the store's write has returned, so an index the parent reads stands for an
      // acknowledged write.
      if (write(pipeFds[1], &i, sizeof i) != sizeof i) return 3;
    }
    return 0;
  });
  ASSERT_GT(child, 0);
  // With the parent's own write end open, ReadAll would wait forever instead of failing if the
  // child died early.
  close(pipeFds[1]);

  int acknowledged = 0;
  for (; acknowledged < kAcknowledged; ++acknowledged) {
    std::int32_t index = -1;
    ASSERT_TRUE(ReadAll(pipeFds[0], &index, sizeof index)) << "child stopped after " << acknowledged;
    ASSERT_EQ(index, acknowledged);
  }
  // SIGKILL cannot be caught, so the child's store is never closed and the next open has to work
  // with the files as they lie.
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child that had ended by itself would have closed its store, and the test would show nothing
  // about a kill.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  close(pipeFds[0]);

  LogCapture log;
  auto store = PrefsStore::Open(dir.path());
  EXPECT_TRUE(log.Lines().empty()) << ::testing::PrintToString(log.Texts());
  // Writes after the first 150 may or may not have been stored, so nothing is asked of them.
  for (int i = 0; i < kAcknowledged; ++i) ExpectNumber(*store, i);
}

TEST(PrefsProcesses, KilledInsideABatchKeepsTheWholeBatchOrNoneOfIt) {
  TempDir dir;
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);

  // Each batch raises a level and pays for it; the child says when the first write of the third is in.
  pid_t child = Spawn([&] {
    close(pipeFds[0]);
    auto store = PrefsStore::Open(dir.path());
    for (std::int32_t level = 1;; ++level) {
      PrefsBatch batch(*store);
      store->SetInt("ClearedLevel", level);
      if (level == 3 && write(pipeFds[1], &level, sizeof level) != sizeof level) return 3;
      if (level == 3) pause();  // killed here, between the two writes of one batch
      store->SetInt("TotalCoin", 100 * level);
      batch.Commit();
    }
  });
  ASSERT_GT(child, 0);
  close(pipeFds[1]);
  std::int32_t level = 0;
  ASSERT_TRUE(ReadAll(pipeFds[0], &level, sizeof level));
  // The child reported after setting level 3 and then does nothing but pause, so it cannot reach
  // the second write or the commit.
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  close(pipeFds[0]);

  auto store = PrefsStore::Open(dir.path());
  // Batches one and two were committed and the third was not, so the store stands at level 2 with
  // 100 * 2 = 200 coins. A level of 3 beside 200 coins would be half a batch.
  EXPECT_EQ(store->GetInt("ClearedLevel"), 2);
  EXPECT_EQ(store->GetInt("TotalCoin"), 200);
}

// Both start on an empty folder, so they also race to create the store.
TEST(PrefsProcesses, TwoProcessesWritingAtOnceLoseNothing) {
  TempDir dir;
  constexpr int kWritesEach = 150;
  int startFds[2];
  ASSERT_EQ(pipe(startFds), 0);

  // Each writer has 150 numbers of its own, 0 to 149 and 150 to 299, so "shared" is the one key
  // both write.
  auto writer = [&](int first) {
    return Spawn([&, first] {
      // The child inherits the write end too; unless it closes its copy, its own read below never
      // sees the pipe close.
      close(startFds[1]);
      char go = 0;
      if (read(startFds[0], &go, 1) != 0) return 4;  // released together when the pipe closes
      auto store = PrefsStore::Open(dir.path());
      for (int i = first; i < first + kWritesEach; ++i) {
        WriteNumber(*store, i);
        store->SetInt("shared", i);
      }
      return 0;
    });
  };
  pid_t a = writer(0);
  pid_t b = writer(kWritesEach);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  close(startFds[0]);
  // This is the last open write end once the children have closed theirs, so the read in both
  // returns 0 and they start together.
  close(startFds[1]);
  EXPECT_EQ(WaitExitCode(a), 0);
  EXPECT_EQ(WaitExitCode(b), 0);

  LogCapture log;
  auto store = PrefsStore::Open(dir.path());
  EXPECT_TRUE(log.Lines().empty()) << ::testing::PrintToString(log.Texts());
  // 300 numbered keys and "shared" make 301.
  EXPECT_EQ(store->All().size(), 2u * kWritesEach + 1);
  for (int i = 0; i < 2 * kWritesEach; ++i) ExpectNumber(*store, i);
  // Each writer sets "shared" to rising numbers, so the last value must be the final one of
  // whichever finished last: 149 or 299.
  const std::int32_t last = store->GetInt("shared").value_or(-1);
  EXPECT_TRUE(last == kWritesEach - 1 || last == 2 * kWritesEach - 1) << last;
}

TEST(PrefsProcesses, TwoStoresOnOneFolderSeeEachOthersWrites) {
  TempDir dir;
  auto first = PrefsStore::Open(dir.path());
  auto second = PrefsStore::Open(dir.path());
  first->SetInt("TotalCoin", 100);
  EXPECT_EQ(second->GetInt("TotalCoin"), 100);
  second->SetString("TotalCoin", "changed");
  // The text replaces the int under the same key, and the first store must see that at once rather
  // than answer with the 100 it wrote itself.
  EXPECT_EQ(first->GetInt("TotalCoin"), std::nullopt);
  EXPECT_EQ(first->GetString("TotalCoin"), "changed");
  second->DeleteKey("TotalCoin");
  EXPECT_FALSE(first->HasKey("TotalCoin"));
}

// Another program's connection that holds the file: with `exclusive`, nobody else may even read it.
class Holder {
 public:
  // BEGIN IMMEDIATE takes the write lock at once, and without `exclusive` the transaction stays
  // open to hold it. In exclusive locking mode SQLite keeps its locks after COMMIT, so the row is
  // stored while others stay shut out. The prefs table must already exist, so the tests open a
  // store first.
  Holder(const fs::path& file, bool exclusive) {
    EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
    if (exclusive) Exec("PRAGMA locking_mode = EXCLUSIVE");
    Exec("BEGIN IMMEDIATE; INSERT INTO prefs (key, int_value) VALUES ('holder', 1);");
    if (exclusive) Exec("COMMIT; SELECT count(*) FROM prefs;");
  }
  // The rollback undoes the row of the non-exclusive case. In the exclusive case no transaction is
  // open and the statement fails, which is why its result is not checked; closing the connection
  // lets the lock go.
  ~Holder() {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
  }
  void Exec(const char* sql) { EXPECT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

 private:
  sqlite3* db_ = nullptr;
};

TEST(PrefsProcesses, WriteBlockedPastTheTimeoutFailsNamingTheFileAndStoresNothing) {
  TempDir dir;
  auto store = PrefsStore::Open(dir.path(), OpenOptions{50ms});
  int heard = 0;
  store->SetWriteListener([&](std::string_view, const std::optional<Value>&) { ++heard; });
  {
    // The inner block sets how long the lock is held: it ends before the store is used again.
    Holder holder(dir.file(), /*exclusive=*/false);
    try {
      store->SetInt("TotalCoin", 5);
      FAIL() << "the write went through a held lock";
    } catch (const PrefsError& error) {
      EXPECT_NE(std::string(error.what()).find(dir.file().string()), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find("in use by another process"), std::string::npos) << error.what();
    }
  }
  EXPECT_EQ(heard, 0);
  EXPECT_FALSE(store->HasKey("TotalCoin"));
  store->SetInt("TotalCoin", 6);  // the lock is gone: the store works again
  EXPECT_EQ(store->GetInt("TotalCoin"), 6);
}

TEST(PrefsProcesses, OpenBlockedPastTheTimeoutFailsAndMovesNothingAside) {
  TempDir dir;
  // The temporary store is closed at the end of this statement, so no connection of the test
  // stands in the way of the exclusive lock.
  PrefsStore::Open(dir.path())->SetInt("ClearedLevel", 4);
  {
    Holder holder(dir.file(), /*exclusive=*/true);
    LogCapture log;
    try {
      PrefsStore::Open(dir.path(), OpenOptions{50ms});
      FAIL() << "opened a file another connection holds exclusively";
    } catch (const PrefsError& error) {
      EXPECT_NE(std::string(error.what()).find(dir.file().string()), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find("in use by another process"), std::string::npos) << error.what();
    }
    // A file in use must not be taken for a corrupt one; moving it aside would have logged a line.
    EXPECT_TRUE(log.Lines().empty()) << ::testing::PrintToString(log.Texts());
  }
  auto store = PrefsStore::Open(dir.path());
  EXPECT_EQ(store->GetInt("ClearedLevel"), 4);
  // The holder's committed row is there, so this is the same file and not a fresh store.
  EXPECT_EQ(store->GetInt("holder"), 1);
}

}  // namespace
}  // namespace wc::prefs
