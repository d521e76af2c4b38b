/*
 * Checks that prefs values keep their exact type and bytes, that writes reach other connections
 * and the write listener only once committed, and that PlayerPrefs falls back to defaults on top
 * of the store installed in the Context. Tests about durability or visibility open a store on a
 * temporary folder and read it through a second one; the others use a store in memory. A
 * PrefsBatch holds back both the commit and the listener calls until the outermost batch commits.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Context.h"
#include "engine/prefs/PrefsStore.h"
#include "tests/engine/prefs/TempDir.h"

namespace wc::prefs {
namespace {

using ::testing::ElementsAre;
using testing::TempDir;

TEST(PrefsStore, ValuesSurviveReopeningWithTheirExactType) {
  TempDir dir;
  // The rows aim at places where a value could change type or length: "123" must stay text, and
  // strings holding a nul are built with an explicit length, because std::string("a\0b") would
  // stop after one character.
  const std::vector<std::pair<std::string, Value>> values = {
      {"zero", 0},
      {"minus one", -1},
      {"lowest", std::numeric_limits<std::int32_t>::min()},
      {"highest", std::numeric_limits<std::int32_t>::max()},
      {"empty text", std::string()},
      {"digits as text", std::string("123")},
      {"unicode", std::string("魚 \xF0\x9F\x90\x9F")},
      {"embedded nul", std::string("a\0b", 3)},
      {"quote'; DROP TABLE prefs; --", std::string("'); DELETE FROM prefs; --")},
      {"", std::string("the empty key")},
      {std::string("k\0ey", 4), 7},
  };
  {
    auto store = PrefsStore::Open(dir.path());
    for (const auto& [key, value] : values) {
      if (std::holds_alternative<std::int32_t>(value)) {
        store->SetInt(key, std::get<std::int32_t>(value));
      } else {
        store->SetString(key, std::get<std::string>(value));
      }
    }
  }
  // The first store was destroyed with its block, so these reads come from the folder and not from
  // anything that object held in memory.
  auto store = PrefsStore::Open(dir.path());
  for (const auto& [key, value] : values) {
    EXPECT_EQ(store->Get(key), std::optional<Value>(value)) << "key " << key;
  }
  // Eleven rows must give eleven entries; fewer would mean that two keys had been folded into one.
  EXPECT_EQ(store->All().size(), values.size());
  EXPECT_FALSE(store->HasKey("k"));  // the key with a nul inside is not cut short
}

TEST(PrefsStore, IntAndTextUnderOneKeyReplaceEachOther) {
  auto store = PrefsStore::OpenInMemory();
  store->SetString("k", "5");
  EXPECT_EQ(store->GetString("k"), "5");
  EXPECT_EQ(store->GetInt("k"), std::nullopt);  // text that looks like a number is still text

  store->SetInt("k", 5);
  EXPECT_EQ(store->GetInt("k"), 5);
  EXPECT_EQ(store->GetString("k"), std::nullopt);

  store->SetString("k", "back to text");
  EXPECT_EQ(store->Get("k"), std::optional<Value>(std::string("back to text")));
  // Three writes of two types leave one entry, so a key has a single slot and not one per type.
  EXPECT_EQ(store->All().size(), 1u);
}

TEST(PrefsStore, KeysAreExactAndDeleteRemovesOnlyTheirOwn) {
  auto store = PrefsStore::OpenInMemory();
  store->SetInt("a", 1);
  store->SetInt("A", 2);
  store->SetInt("a ", 3);
  EXPECT_FALSE(store->HasKey("b"));
  EXPECT_EQ(store->GetInt("missing"), std::nullopt);
  EXPECT_EQ(store->GetString("missing"), std::nullopt);

  store->DeleteKey("a");
  store->DeleteKey("never written");
  EXPECT_FALSE(store->HasKey("a"));
  std::vector<std::string> keys;
  for (const Entry& entry : store->All()) keys.push_back(entry.key);
  // ElementsAre compares by position, so "A" must come before "a ", which fits both the order of
  // writing and byte order.
  EXPECT_THAT(keys, ElementsAre("A", "a "));
}

TEST(PrefsStore, WriteListenerSeesEachWriteAfterItIsCommitted) {
  TempDir dir;
  auto store = PrefsStore::Open(dir.path());
  auto observer = PrefsStore::Open(dir.path());  // a second connection reads only what was committed
  std::vector<std::pair<std::string, std::optional<Value>>> heard;
  std::vector<std::optional<Value>> committed;
  store->SetWriteListener([&](std::string_view key, const std::optional<Value>& value) {
    heard.emplace_back(std::string(key), value);
    // Reading through the other connection inside the callback proves the order: if the listener
    // ran before the commit, this would record the previous value and the final comparison would
    // fail.
    committed.push_back(observer->Get(key));
  });

  store->SetInt("coins", 100);
  store->SetString("name", "Ada");
  store->DeleteKey("coins");
  store->DeleteKey("coins");  // nothing left to delete: no write, no call

  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[0], std::make_pair(std::string("coins"), std::optional<Value>(100)));
  EXPECT_EQ(heard[1], std::make_pair(std::string("name"), std::optional<Value>(std::string("Ada"))));
  // A deletion is reported as the key with an empty optional.
  EXPECT_EQ(heard[2], std::make_pair(std::string("coins"), std::optional<Value>()));
  for (std::size_t i = 0; i < heard.size(); ++i) EXPECT_EQ(committed[i], heard[i].second) << "write " << i;
}

TEST(PrefsBatch, WritesBecomeVisibleToOthersAndTheListenerOnlyAtTheCommit) {
  TempDir dir;
  auto store = PrefsStore::Open(dir.path());
  auto observer = PrefsStore::Open(dir.path());
  std::vector<std::string> heard;
  store->SetWriteListener([&](std::string_view key, const std::optional<Value>&) { heard.emplace_back(key); });
  store->SetInt("TotalCoin", 100);
  // Forgets the call for the starting 100, so only the batch's own writes are counted.
  heard.clear();

  PrefsBatch batch(*store);
  store->SetInt("ClearedLevel", 1);
  {
    PrefsBatch inner(*store);  // joins the outer batch
    store->SetInt("TotalCoin", store->GetInt("TotalCoin").value_or(0) + 100);
    // Publishes nothing yet: the checks below still find 100 from outside, because the outer batch
    // decides when the writes are committed.
    inner.Commit();
  }
  EXPECT_EQ(store->GetInt("TotalCoin"), 200);  // the batch reads its own writes
  EXPECT_EQ(observer->GetInt("ClearedLevel"), std::nullopt);
  EXPECT_EQ(observer->GetInt("TotalCoin"), 100);
  EXPECT_TRUE(heard.empty());

  batch.Commit();
  EXPECT_EQ(observer->GetInt("ClearedLevel"), 1);
  EXPECT_EQ(observer->GetInt("TotalCoin"), 200);
  EXPECT_THAT(heard, ElementsAre("ClearedLevel", "TotalCoin"));
}

TEST(PrefsBatch, LeftWithoutCommitOrDroppedByANestedBatchKeepsNothing) {
  TempDir dir;
  auto store = PrefsStore::Open(dir.path());
  int heard = 0;
  store->SetWriteListener([&](std::string_view, const std::optional<Value>&) { ++heard; });
  store->SetInt("TotalCoin", 100);

  // The throw destroys the batch by stack unwinding before the handler runs, so ClearedLevel = 1
  // must be rolled back without any explicit call.
  try {
    PrefsBatch batch(*store);
    store->SetInt("ClearedLevel", 1);
    throw std::runtime_error("the scene went away");
  } catch (const std::runtime_error&) {
  }
  {
    PrefsBatch outer(*store);
    store->SetInt("ClearedLevel", 2);
    { PrefsBatch inner(*store); }  // never committed
    // An inner batch that ended uncommitted spoils the whole transaction, so the outer commit
    // throws instead of keeping the 2.
    EXPECT_THROW(outer.Commit(), PrefsError);
  }

  // The one call is for TotalCoin = 100; writes that were rolled back are never announced.
  EXPECT_EQ(heard, 1);
  auto reopened = PrefsStore::Open(dir.path());
  EXPECT_EQ(reopened->GetInt("ClearedLevel"), std::nullopt);
  EXPECT_EQ(reopened->GetInt("TotalCoin"), 100);
  store->SetInt("ClearedLevel", 3);  // plain writes commit one by one again
  EXPECT_EQ(reopened->GetInt("ClearedLevel"), 3);
}

TEST(PlayerPrefs, FallsBackToTheDefaultForMissingKeysAndOtherTypes) {
  auto store = PrefsStore::OpenInMemory();
  // The Context gets a bare pointer while the local variable keeps ownership, so the entry is
  // removed again before the store is destroyed.
  Context::Current().Install<PrefsStore>(store.get());
  PlayerPrefs::SetString("text", "hello");
  PlayerPrefs::SetInt("number", 42);

  EXPECT_EQ(PlayerPrefs::GetInt("number", 7), 42);
  EXPECT_EQ(PlayerPrefs::GetInt("missing", 7), 7);
  EXPECT_EQ(PlayerPrefs::GetInt("text", 7), 7);
  EXPECT_EQ(PlayerPrefs::GetInt("missing"), 0);
  EXPECT_EQ(PlayerPrefs::GetString("text", "x"), "hello");
  EXPECT_EQ(PlayerPrefs::GetString("number", "x"), "x");
  EXPECT_EQ(PlayerPrefs::GetString("missing"), "");
  EXPECT_TRUE(PlayerPrefs::HasKey("text"));
  PlayerPrefs::DeleteKey("text");
  EXPECT_FALSE(PlayerPrefs::HasKey("text"));
  EXPECT_EQ(&PlayerPrefs::Store(), store.get());

  Context::Current().Remove<PrefsStore>();
  // With no store installed the call throws; the default stands in only for a missing key or
  // another type.
  EXPECT_THROW(PlayerPrefs::GetInt("number"), PrefsError);
}

}  // namespace
}  // namespace wc::prefs
