// Every file the game keeps in its data folder, damaged before a start of the real binary: the game plays
// on defaults, keeps the damaged file aside byte for byte, says so in one line naming it, and never crashes.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <random>

#include "sdk/analytics/Outbox.h"
#include "tests/reliability/GameProcess.h"
#include "tests/reliability/SaveChecks.h"

namespace wc::reliability {
namespace {

namespace fs = std::filesystem;

// Random bytes, the first half of the real file, a well-formed file with foreign contents, or a
// directory in the file's place.
enum class Damage { Garbage, Truncated, Foreign, Folder };

struct Case {
  const char* file;
  Damage damage;
};

std::string DamageName(Damage damage);
// GoogleTest finds this by its name and prints the parameter with it, instead of dumping the bytes
// of the struct.
void PrintTo(const Case& c, std::ostream* out) { *out << c.file << " " << DamageName(c.damage); }

std::string DamageName(Damage damage) {
  switch (damage) {
    case Damage::Garbage: return "Garbage";
    case Damage::Truncated: return "Truncated";
    case Damage::Foreign: return "Foreign";
    case Damage::Folder: return "Folder";
  }
  return "?";
}

bool IsDatabase(const std::string& file) { return file.ends_with(".sqlite3"); }

// Another program's SQLite database, or another program's JSON.
void WriteForeign(const fs::path& path) {
  // Both forms are well-formed, so a successful parse or open is not enough to recognise them;
  // only the contents give them away.
  if (!IsDatabase(path.filename().string())) {
    WriteFileBytes(path, R"({"name": "another program", "entries": [1, 2, 3], "version": 9})");
    return;
  }
  sqlite3* db = nullptr;
  // ASSERT_EQ leaves only this function, which must return void for it; the caller carries on
  // after a failure.
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // Opening alone does not yet write a database; these statements put real pages into the file.
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE contacts (id INTEGER PRIMARY KEY, name TEXT);"
                             "INSERT INTO contacts (name) VALUES ('Ada');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
}

// root_ is shared by the tests of a suite, and its "played" folder is only read after the first
// run: each test damages a copy. DamagedTwice inherits the set-up and so makes a played folder of
// its own.
class SaveFileFaults : public ::testing::TestWithParam<Case> {
 protected:
  // One real run makes every file the game keeps, with real contents.
  static void SetUpTestSuite() {
    root_ = FreshFolder("save-files");
    GameRun first(root_ / "played");
    ProcessResult result = RunGameProcess(first, root_ / "first");
    ASSERT_TRUE(result.Exited(0)) << result.Describe();
  }
  static void TearDownTestSuite() { fs::remove_all(root_); }

  // The played folder, copied, with `file` damaged; returns the damaged bytes ("" for a folder).
  std::string Damaged(const fs::path& data, const std::string& file, Damage damage, int variant = 0) {
    // On a second call for the same folder, skip_existing leaves the files of the run in between,
    // including the one kept aside. Only the file to be damaged is replaced below.
    fs::copy(root_ / "played", data, fs::copy_options::recursive | fs::copy_options::skip_existing);
    const fs::path path = data / file;
    const std::string original = ReadFileBytes(root_ / "played" / file);
    EXPECT_FALSE(original.empty()) << file << " was not written by the first run";
    // The old file has to go first, or no directory could be created under its name.
    fs::remove_all(path);
    switch (damage) {
      case Damage::Garbage: {
        // The fixed seed makes a failure repeatable, while variant gives each round different
        // bytes, so two kept files can be told apart.
        std::mt19937 random(1234 + variant);
        std::string bytes(4096, '\0');
        for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
        WriteFileBytes(path, bytes);
        break;
      }
      case Damage::Truncated: WriteFileBytes(path, original.substr(0, original.size() / 2)); break;
      case Damage::Foreign: WriteForeign(path); break;
      case Damage::Folder:
        // The inner folder is a mark by which the test recognises this directory after it has been
        // moved.
        fs::create_directories(path / "inside");
        return "";
    }
    return ReadFileBytes(path);
  }

  static fs::path root_;
};
fs::path SaveFileFaults::root_;

// Entries of `data` that hold `file` kept aside: its name, a dot and more.
std::vector<fs::path> KeptAside(const fs::path& data, const std::string& file) {
  std::vector<fs::path> kept;
  for (const auto& entry : fs::directory_iterator(data)) {
    const std::string name = entry.path().filename().string();
    // The dot rules out the file itself and its direct SQLite companions, such as
    // prefs.sqlite3-wal. The two endings rule out the companions of a database that was kept
    // aside.
    if (name.starts_with(file + ".") && !name.ends_with("-wal") && !name.ends_with("-shm")) kept.push_back(entry.path());
  }
  return kept;
}

int OutboxCount(const fs::path& file) {
  std::string error;
  auto records = sdk::ReadOutboxFile(file, error);
  EXPECT_TRUE(records) << file << ": " << error;
  // -1 can never equal an expected count, so an unreadable file fails the caller's comparison too.
  return records ? static_cast<int>(records->size()) : -1;
}

// The file is there again, made afresh by this run alone.
void ExpectFreshFile(const fs::path& data, const std::string& file, const TraceFile& trace) {
  const fs::path path = data / file;
  ASSERT_TRUE(fs::is_regular_file(path)) << file << " was not made again";
  if (file == "prefs.sqlite3") {
    std::vector<std::string> problems;
    auto state = ReadSaveState(data, problems);
    ASSERT_TRUE(state) << ::testing::PrintToString(problems);
    // The run plays 3 levels on a new store. Had the 3 levels of the played folder survived, the
    // count would be 6.
    EXPECT_EQ(state->clearedLevel, 3) << "the levels of the damaged store came back";
    EXPECT_EQ(CoinProblem(*state), std::nullopt);
  } else if (file == "analytics.sqlite3") {
    // The outbox must hold as many records as this run traced; records carried over from the
    // damaged file would raise the count.
    EXPECT_EQ(OutboxCount(path), static_cast<int>(trace.OfKind("analytics").size()));
  } else if (file == "attribution.sqlite3") {
    EXPECT_EQ(OutboxCount(path), 1);
  } else {
    // With exceptions turned off, broken JSON gives a discarded value, which is not an object and
    // so fails the check.
    auto json = nlohmann::json::parse(ReadFileBytes(path), nullptr, false);
    EXPECT_TRUE(json.is_object() && json.contains(file == "notifications.json" ? "channels" : "entries"))
        << ReadFileBytes(path);
  }
}

// The damaged bytes are read before the run, as the game may replace the file. Afterwards the
// trace, the kept copy and the new file are checked in turn. The trace and the output lie beside
// the data folder, not in it.
TEST_P(SaveFileFaults, GameStartsOnDefaultsAndKeepsTheDamagedFileAside) {
  const Case c = GetParam();
  const fs::path data = FreshFolder("damaged") / "data";
  const std::string bad = Damaged(data, c.file, c.damage);

  GameRun run(data, data.parent_path() / "trace.jsonl");
  ProcessResult result = RunGameProcess(run, data.parent_path() / "run");
  ASSERT_TRUE(result.Exited(0)) << result.Describe();
  auto summary = nlohmann::json::parse(result.out, nullptr, false);
  ASSERT_TRUE(summary.is_object()) << result.out;
  EXPECT_EQ(summary.value("levels", 0), 3);

  const TraceFile trace = TraceFile::Read(run.traceFile);
  const std::string path = (data / c.file).string();
  int naming = 0;
  for (const auto& record : trace.OfKind("log")) {
    const std::string text = record.value("text", "");
    const std::string level = record.value("level", "");
    // A line counts once if it has the full path and any level but info. Errors without the path
    // fail the test at once below, while other warnings are let through.
    if (text.find(path) != std::string::npos && level != "info") ++naming;
    if (level == "error" && text.find(path) == std::string::npos) ADD_FAILURE() << "another error: " << text;
  }
  EXPECT_EQ(naming, 1) << "one warning or error names " << path;

  auto kept = KeptAside(data, c.file);
  ASSERT_EQ(kept.size(), 1u) << "the damaged " << c.file << " was not kept aside";
  // A directory has no bytes to compare, so its inner folder must have moved along with it.
  if (c.damage == Damage::Folder) {
    EXPECT_TRUE(fs::is_directory(kept[0] / "inside"));
  } else {
    EXPECT_EQ(ReadFileBytes(kept[0]), bad) << "the kept file is not the damaged file as it was";
  }
  ExpectFreshFile(data, c.file, trace);
  // A failed ASSERT returns before this, so the folder then stays on disk.
  fs::remove_all(data.parent_path());
}

// A file damaged again later is kept beside the first one, never over it.
class DamagedTwice : public SaveFileFaults {};

TEST_P(DamagedTwice, TheSecondDamagedFileIsKeptBesideTheFirst) {
  const Case c = GetParam();
  const fs::path data = FreshFolder("damaged-twice") / "data";
  std::vector<std::string> bad;
  for (int variant = 0; variant < 2; ++variant) {
    // The second round damages the file that the first run made anew, while the first damaged one
    // already lies beside it.
    bad.push_back(Damaged(data, c.file, c.damage, variant));
    ProcessResult result = RunGameProcess(GameRun(data), data.parent_path() / "run");
    ASSERT_TRUE(result.Exited(0)) << result.Describe();
  }
  std::vector<std::string> kept;
  for (const fs::path& path : KeptAside(data, c.file)) kept.push_back(ReadFileBytes(path));
  // Directory order is unspecified, so both lists are sorted. Comparing them whole also proves
  // that exactly two files were kept.
  std::sort(kept.begin(), kept.end());
  std::sort(bad.begin(), bad.end());
  EXPECT_EQ(kept, bad);
  fs::remove_all(data.parent_path());
}

constexpr const char* kSaveFiles[] = {"prefs.sqlite3", "analytics.sqlite3", "attribution.sqlite3",
                                      "notifications.json", "remote_config.json"};

// Pairs every file with every given damage: four kinds make 5 x 4 = 20 cases, one kind makes 5.
std::vector<Case> Cases(std::vector<Damage> damages) {
  std::vector<Case> cases;
  for (const char* file : kSaveFiles) {
    for (Damage damage : damages) cases.push_back({file, damage});
  }
  return cases;
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name = info.param.file;
  name = name.substr(0, name.find('.'));
  name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  return name + DamageName(info.param.damage);
}

INSTANTIATE_TEST_SUITE_P(EveryFile, SaveFileFaults,
                         ::testing::ValuesIn(Cases({Damage::Garbage, Damage::Truncated, Damage::Foreign,
                                                    Damage::Folder})),
                         CaseName);
// Garbage is the one kind whose bytes depend on variant; a truncated or foreign file would be the
// same in both rounds.
INSTANTIATE_TEST_SUITE_P(EveryFile, DamagedTwice, ::testing::ValuesIn(Cases({Damage::Garbage})), CaseName);

}  // namespace
}  // namespace wc::reliability
