// The data folder on a small tmpfs that fills while the bot plays: the game says why its writes fail, plays
// on, and once there is room again every write it acknowledged is there and the balance agrees with the
// levels. Mounting needs the right to mount (root, or a user namespace that grants it); without it the test
// is skipped, and the in-process tests on an injected full disk (FullDiskVfs) still run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <thread>

#include "tests/reliability/GameProcess.h"
#include "tests/reliability/SaveChecks.h"
#include "tests/reliability/TraceFile.h"

namespace wc::reliability {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class SmallDisk {
 public:
  explicit SmallDisk(const fs::path& where) : path_(where) {
    fs::create_directories(path_);
    if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=2m") == 0) {
      mounted_ = true;
    } else {
      why_ = std::strerror(errno);
    }
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
  // Writes a file until the disk has no room left.
  void Fill() {
    std::ofstream filler(path_ / "filler", std::ios::binary);
    const std::string block(4096, '\0');
    while (filler.write(block.data(), block.size())) filler.flush();
  }
  void Free() { fs::remove(path_ / "filler"); }

 private:
  fs::path path_;
  bool mounted_ = false;
  std::string why_;
};

int ScenesLoaded(const fs::path& trace) { return static_cast<int>(TraceFile::Read(trace).Scenes().size()); }

TEST(FullDisk, TheGameSaysWhyPlaysOnAndLosesNothingItAcknowledged) {
  const fs::path work = FreshFolder("full-disk");
  SmallDisk disk(work / "disk");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.why();
  const fs::path data = work / "disk" / "data";
  const fs::path trace = work / "run.jsonl";
  GameRun endless(data, trace, 1000000);
  GameProcess game(endless.Arguments(), work / "run");
  for (int i = 0; i < 400 && game.Running(); ++i) {
    if (!TraceFile::Read(trace).OfKind("prefs").empty() && ScenesLoaded(trace) >= 4) break;
    std::this_thread::sleep_for(25ms);
  }
  ASSERT_TRUE(game.Running());

  disk.Fill();
  const int scenesWhenFull = ScenesLoaded(trace);
  // Polled rather than slept: a loaded machine plays the scenes more slowly, not differently.
  bool saidWhy = false;
  for (int i = 0; i < 600 && game.Running() && !(saidWhy && ScenesLoaded(trace) > scenesWhenFull + 2); ++i) {
    std::this_thread::sleep_for(50ms);
    for (const std::string& line : TraceFile::Read(trace).LogTexts("error")) {
      saidWhy = saidWhy || line.find("database or disk is full") != std::string::npos;
    }
  }
  ASSERT_TRUE(game.Running()) << game.Wait(1s).Describe();
  EXPECT_TRUE(saidWhy);
  EXPECT_GT(ScenesLoaded(trace), scenesWhenFull + 2) << "the bot stopped playing on the full disk";

  disk.Free();
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(game.Kill().signal, SIGKILL);
  std::vector<std::string> problems;
  auto state = ReadSaveState(data, problems);
  for (const std::string& p : problems) ADD_FAILURE() << p;
  ASSERT_TRUE(state);
  for (const std::string& lost : LostWrites(*state, TraceFile::Read(trace))) ADD_FAILURE() << "lost " << lost;
  if (auto coins = CoinProblem(*state)) ADD_FAILURE() << *coins;
  for (const std::string& aside : FilesMovedAside(data)) ADD_FAILURE() << "moved aside: " << aside;
}

}  // namespace
}  // namespace wc::reliability
