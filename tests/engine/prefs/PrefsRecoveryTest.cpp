/*
 * Puts damaged, foreign, empty or missing files where a store is expected and checks what
 * PrefsStore::Open makes of them. Each bad-file case builds its file, then one shared test body
 * notes the bytes, opens the store, takes the new name from the log line, compares the kept bytes
 * and reopens. Log capture starts only after the file is made, since some cases open a real store
 * to build it. The remaining tests cover paths that must not count as recovery, and MoveAside
 * itself with a fixed time.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/prefs/StoreFile.h"
#include "tests/engine/prefs/TempDir.h"

namespace wc::prefs {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// A file that cannot be opened reads as an empty string, not as an error.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file when
// this returns.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Runs statements on a connection of its own, creating the file if it is missing. The message is
// copied and the connection closed before the last check, so a failed statement does not leave the
// file open.
void Sql(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
  std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

// The fixed seed gives the same bytes on every run, so a failing case can be repeated.
std::string SeededGarbage(std::size_t size) {
  std::mt19937 random(1234);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

// A real store big enough to span many pages, closed cleanly so that everything is in the main file.
void WriteRealStore(const fs::path& dir) {
  auto store = PrefsStore::Open(dir);
  for (int i = 0; i < 200; ++i) {
    store->SetString("key" + std::to_string(i), std::string(300, static_cast<char>('a' + i % 26)));
  }
}

// Copies a database of another program while its writer still has it open, so its last changes live only
// in the -wal file; checkpointing that into the main file would change the file that is to be kept.
void WriteForeignWalDatabase(const fs::path& dir) {
  const fs::path source = dir / "elsewhere.db";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(source.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "PRAGMA journal_mode = WAL; CREATE TABLE notes (text TEXT);"
                         "INSERT INTO notes VALUES ('only in the wal');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // Copied before the close: when the last connection closes, SQLite moves the log into the main
  // file and deletes it, and there would be no -wal left to copy.
  fs::copy_file(source, dir / "prefs.sqlite3");
  fs::copy_file(source.string() + "-wal", dir / "prefs.sqlite3-wal");
  sqlite3_close(db);
  fs::remove(source);
}

void Truncate(const fs::path& file, std::uintmax_t size) { fs::resize_file(file, size); }

// `make` gets the data folder and leaves a bad prefs.sqlite3 in it; `hasWal` says it also left a
// -wal whose bytes must survive. The name becomes part of the test's name, so it may hold only
// letters, digits and underscores.
struct BadFileCase {
  const char* name;
  std::function<void(const fs::path& dir)> make;
  bool hasWal = false;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the struct's raw
// bytes.
void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

class BadStoreFile : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(BadStoreFile, IsMovedAsideWithOneErrorLineAndAFreshStoreStarts) {
  TempDir dir;
  GetParam().make(dir.path());
  // Noted before the open, which moves the file away. A directory has no bytes to compare, so
  // later only its kind is checked.
  const bool wasDirectory = fs::is_directory(dir.file());
  const std::string original = wasDirectory ? "" : ReadBytes(dir.file());
  const std::string originalWal = GetParam().hasWal ? ReadBytes(dir.path() / "prefs.sqlite3-wal") : "";

  LogCapture log;
  auto store = PrefsStore::Open(dir.path());
  EXPECT_TRUE(store->All().empty());
  store->SetInt("ClearedLevel", 3);

  ASSERT_EQ(log.Lines().size(), 1u) << ::testing::PrintToString(log.Texts());
  const LogCapture::Line line = log.Lines()[0];
  EXPECT_EQ(line.level, LogLevel::Error);
  std::smatch match;
  // The first group is the path the store should have had, the second the path the bad file went
  // to.
  const std::regex said(
      R"(prefs: (.*) is not a valid save store \(.+\); moved it aside to (.*) and started a fresh store)");
  ASSERT_TRUE(std::regex_match(line.text, match, said)) << line.text;
  EXPECT_EQ(fs::path(match[1].str()), dir.file());
  const fs::path aside = match[2].str();
  EXPECT_EQ(aside.parent_path(), dir.path());
  // The stamp is a date and a time in UTC, such as 20261223T061700Z. No counter follows it, since
  // nothing else in the folder has that name.
  EXPECT_TRUE(std::regex_match(aside.filename().string(), std::regex(R"(prefs\.sqlite3\.corrupt-\d{8}T\d{6}Z)")))
      << aside;

  // The bad file is kept exactly as it was, with its log beside it.
  if (wasDirectory) {
    EXPECT_TRUE(fs::is_directory(aside));
  } else {
    EXPECT_TRUE(ReadBytes(aside) == original) << "the kept-aside file was changed";
  }
  if (GetParam().hasWal) {
    // The suffix comes after the whole new name, which is where SQLite looks for the log of a
    // database.
    EXPECT_TRUE(ReadBytes(fs::path(aside.string() + "-wal")) == originalWal) << "its -wal was changed";
  }

  // The fresh store must pass for a valid one when opened again, with its value kept and nothing
  // more moved aside.
  store.reset();
  LogCapture reopening;
  EXPECT_EQ(PrefsStore::Open(dir.path())->GetInt("ClearedLevel"), 3);
  EXPECT_TRUE(reopening.Lines().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadStoreFile,
    ::testing::Values(
        BadFileCase{"garbage", [](const fs::path& d) { WriteBytes(d / "prefs.sqlite3", SeededGarbage(8192)); }},
        BadFileCase{"short_text", [](const fs::path& d) { WriteBytes(d / "prefs.sqlite3", "{\"TotalCoin\": 5}\n"); }},
        BadFileCase{"truncated_in_header",
                    [](const fs::path& d) {
                      WriteRealStore(d);
                      // SQLite's file header is 100 bytes long, so 60 bytes cut it short.
                      Truncate(d / "prefs.sqlite3", 60);
                    }},
        BadFileCase{"truncated_to_half",
                    [](const fs::path& d) {
                      WriteRealStore(d);
                      // The header is still whole here, but half of the pages it counts are gone.
                      Truncate(d / "prefs.sqlite3", fs::file_size(d / "prefs.sqlite3") / 2);
                    }},
        BadFileCase{"truncated_mid_page",
                    [](const fs::path& d) {
                      WriteRealStore(d);
                      // SQLite's page sizes are powers of two from 512 up, so taking off 1000
                      // bytes leaves a broken last page.
                      Truncate(d / "prefs.sqlite3", fs::file_size(d / "prefs.sqlite3") - 1000);
                    }},
        BadFileCase{"foreign_schema",
                    [](const fs::path& d) {
                      // A sound SQLite database, refused because its tables are not the store's.
                      Sql(d / "prefs.sqlite3", "CREATE TABLE scores (name TEXT, points INTEGER);"
                                               "INSERT INTO scores VALUES ('ada', 10);");
                    }},
        BadFileCase{"foreign_schema_named_like_ours",
                    [](const fs::path& d) {
                      // Has the table name and the key column of a store but a single untyped
                      // value column, so a matching name is not enough.
                      Sql(d / "prefs.sqlite3", "CREATE TABLE prefs (key TEXT PRIMARY KEY, value);"
                                               "INSERT INTO prefs VALUES ('TotalCoin', 5);");
                    }},
        BadFileCase{"foreign_schema_with_its_changes_still_in_the_wal",
                    [](const fs::path& d) { WriteForeignWalDatabase(d); },
                    /*hasWal=*/true},
        BadFileCase{"our_mark_without_our_table",
                    [](const fs::path& d) {
                      // The application id and version are set, yet the table's columns are k and
                      // v: the marks alone must not be believed.
                      Sql(d / "prefs.sqlite3", "CREATE TABLE prefs (k TEXT, v TEXT);"
                                               "PRAGMA application_id = 1464029014; PRAGMA user_version = 1;");
                    }},
        BadFileCase{"newer_layout",
                    [](const fs::path& d) {
                      WriteRealStore(d);
                      // The data is intact and only the layout number differs, and still the file
                      // is kept aside rather than opened or altered.
                      Sql(d / "prefs.sqlite3", "PRAGMA user_version = 2;");
                    }},
        BadFileCase{"garbage_with_stale_wal",
                    [](const fs::path& d) {
                      WriteBytes(d / "prefs.sqlite3", SeededGarbage(4096));
                      WriteBytes(d / "prefs.sqlite3-wal", SeededGarbage(1000));
                    },
                    /*hasWal=*/true},
        BadFileCase{"directory", [](const fs::path& d) { fs::create_directory(d / "prefs.sqlite3"); }}),
    [](const auto& info) { return std::string(info.param.name); });

// SQLite takes an empty file for a new database, so there is nothing to keep: no log line and no
// file with "corrupt" in its name.
TEST(PrefsRecovery, ZeroLengthFileIsANewStore) {
  TempDir dir;
  WriteBytes(dir.file(), "");
  LogCapture log;
  PrefsStore::Open(dir.path())->SetInt("TotalCoin", 9);
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(PrefsStore::Open(dir.path())->GetInt("TotalCoin"), 9);
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().filename().string().find("corrupt"), std::string::npos) << entry.path();
  }
}

// Both missing levels, "nested" and the one below it, have to be made.
TEST(PrefsRecovery, MissingDataFolderIsCreated) {
  TempDir dir;
  PrefsStore::Open(dir.path() / "nested" / "wendlecove")->SetInt("a", 1);
  EXPECT_TRUE(fs::is_regular_file(dir.path() / "nested" / "wendlecove" / "prefs.sqlite3"));
}

// The folder's own path is taken by a file, so there is no place for a store. Open throws and
// leaves the file where it is, with its content unchanged.
TEST(PrefsRecovery, DataFolderThatIsAFileIsAnErrorNotARecovery) {
  TempDir dir;
  WriteBytes(dir.path() / "taken", "not a folder");
  EXPECT_THROW(PrefsStore::Open(dir.path() / "taken"), PrefsError);
  EXPECT_EQ(ReadBytes(dir.path() / "taken"), "not a folder");
}

TEST(MoveAside, TakesTheNextFreeNameAndNeverOverwrites) {
  TempDir dir;
  // A fixed time, 06:17:00 UTC on 23 December 2026, makes the expected stamp 20261223T061700Z and
  // makes both calls ask for the same name.
  const auto when = std::chrono::sys_days{std::chrono::year{2026} / 12 / 23} + std::chrono::hours{6} +
                    std::chrono::minutes{17};
  WriteBytes(dir.file(), "first");
  WriteBytes(fs::path(dir.file().string() + "-shm"), "first shm");
  EXPECT_EQ(MoveAside(dir.file(), when), dir.path() / "prefs.sqlite3.corrupt-20261223T061700Z");

  WriteBytes(dir.file(), "second");
  // The first name is taken by now, so a counter starting at 2 is added and the earlier file keeps
  // its content.
  EXPECT_EQ(MoveAside(dir.file(), when), dir.path() / "prefs.sqlite3.corrupt-20261223T061700Z-2");

  EXPECT_FALSE(fs::exists(dir.file()));
  // The -shm file has to go along with the main file; left behind, it would lie beside the next
  // store created under the old name.
  EXPECT_FALSE(fs::exists(dir.file().string() + "-shm"));
  EXPECT_EQ(ReadBytes(dir.path() / "prefs.sqlite3.corrupt-20261223T061700Z"), "first");
  EXPECT_EQ(ReadBytes(dir.path() / "prefs.sqlite3.corrupt-20261223T061700Z-shm"), "first shm");
  EXPECT_EQ(ReadBytes(dir.path() / "prefs.sqlite3.corrupt-20261223T061700Z-2"), "second");
}

}  // namespace
}  // namespace wc::prefs
