// A real store file on a disk that fills: the error names the full disk, nothing of a failed write is
// stored or heard as stored, and the same write succeeds once there is room again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/prefs/PrefsStore.h"
#include "tests/engine/prefs/TempDir.h"
#include "tests/support/FullDiskVfs.h"

namespace wc::prefs {
namespace {

// Collects the keys the store reports as written, in order. The listener captures this object's
// address, so it must stay in place while the store can still write.
struct Heard {
  std::vector<std::string> keys;
  void Listen(PrefsStore& store) {
    store.SetWriteListener([this](std::string_view key, const std::optional<Value>&) { keys.emplace_back(key); });
  }
};

// SQLite may roll a transaction back by itself when the disk fills, and a ROLLBACK sent after that
// fails with "cannot rollback". That second error must not show up in the message.
void ExpectFullDisk(const PrefsError& e) {
  const std::string message = e.what();
  EXPECT_NE(message.find("database or disk is full"), std::string::npos) << message;
  EXPECT_EQ(message.find("cannot rollback"), std::string::npos) << message;
}

TEST(PrefsFullDisk, AFailedBatchNamesTheFullDiskKeepsNothingAndCommitsWhenRetried) {
  wc::testing::FullDiskVfs disk;
  testing::TempDir dir;
  auto store = PrefsStore::Open(dir.path());
  // Stored before the listener is set, so it is the value to fall back to and is not among the
  // keys heard.
  store->SetInt("TotalCoin", 100);
  Heard heard;
  heard.Listen(*store);

  // When a write throws, the batch is destroyed uncommitted as the exception leaves. The retry
  // runs this same code.
  auto payLevel = [&] {
    PrefsBatch batch(*store);
    store->SetInt("ClearedLevel", 1);
    store->SetInt("TotalCoin", 200);
    batch.Commit();
  };
  disk.SetFull(true);
  try {
    payLevel();
    ADD_FAILURE() << "the batch was committed on a full disk";
  } catch (const PrefsError& e) {
    ExpectFullDisk(e);
  }
  // Shows that the disk really refused a write, so the error had the cause it names.
  EXPECT_GT(disk.failedWrites(), 0);
  EXPECT_TRUE(heard.keys.empty());
  disk.SetFull(false);
  EXPECT_EQ(store->GetInt("TotalCoin"), 100);
  EXPECT_FALSE(store->HasKey("ClearedLevel"));

  payLevel();
  EXPECT_EQ(heard.keys, (std::vector<std::string>{"ClearedLevel", "TotalCoin"}));
  // Closing first makes the last checks read what reached the files.
  store.reset();
  auto reopened = PrefsStore::Open(dir.path());
  EXPECT_EQ(reopened->GetInt("ClearedLevel"), 1);
  EXPECT_EQ(reopened->GetInt("TotalCoin"), 200);
}

TEST(PrefsFullDisk, AFailedSingleWriteNamesTheFullDiskAndIsNotHeard) {
  wc::testing::FullDiskVfs disk;
  testing::TempDir dir;
  auto store = PrefsStore::Open(dir.path());
  Heard heard;
  heard.Listen(*store);
  disk.SetFull(true);
  try {
    store->SetString("Note", std::string(4096, 'x'));
    ADD_FAILURE() << "the write was committed on a full disk";
  } catch (const PrefsError& e) {
    ExpectFullDisk(e);
  }
  disk.SetFull(false);
  EXPECT_TRUE(heard.keys.empty());
  EXPECT_FALSE(store->HasKey("Note"));
  store->SetString("Note", "short");
  EXPECT_EQ(store->GetString("Note"), "short");
}

}  // namespace
}  // namespace wc::prefs
