// The house network's inventory: what a malformed file or entry loses, and what the shipped one promotes.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Assets.h"
#include "sdk/ads/AdInventory.h"

namespace wc::testing {
namespace {

TEST(AdInventory, BadEntriesAreDroppedWithAReasonAndGoodOnesKept) {
  // After the first entry, each one breaks a different rule: a path that climbs out of its folder,
  // an absolute path, a javascript store link, an empty name, no picture or video, a name that is
  // not text, and an entry that is not an object.
  auto inv = sdk::AdInventory::Parse(R"J({"games": [
    {"name": "Good", "store": "https://example.org/good", "picture": "ads/good.png"},
    {"name": "Escapes", "store": "https://example.org/x", "picture": "../../etc/passwd"},
    {"name": "Absolute", "store": "https://example.org/x", "video": "/tmp/x.webm"},
    {"name": "Scheme", "store": "javascript:alert(1)", "picture": "ads/x.png"},
    {"name": "", "store": "https://example.org/x", "picture": "ads/x.png"},
    {"name": "Nothing to show", "store": "https://example.org/x"},
    {"name": 7, "store": "https://example.org/x", "picture": "ads/x.png"},
    "not an object"],
    "rewardedPlacement": {"placementName": "P", "rewardName": "Gems", "rewardAmount": -5}})J");
  ASSERT_EQ(inv.games.size(), 1u);
  EXPECT_EQ(inv.games[0].name, "Good");
  // Seven bad games and the placement with its negative amount make eight problems.
  EXPECT_EQ(inv.problems.size(), 8u);
  EXPECT_EQ(inv.rewardedPlacement.rewardName, "Coins");  // the malformed placement is not taken
  // Documents that are unusable as a whole, such as a top-level array or a number for "games",
  // must come back as an empty inventory with a reason, not as an exception.
  for (const char* text : {"", "[]", "{\"games\": 3}", "\xff\xfe garbage"}) {
    auto bad = sdk::AdInventory::Parse(text);
    EXPECT_TRUE(bad.games.empty());
    EXPECT_FALSE(bad.problems.empty());
  }
}

TEST(AdInventory, TheShippedInventoryPromotesThreeGamesWithClipsAndPictures) {
  auto inv = sdk::AdInventory::Load(Assets::Path("ads/inventory.json"));
  EXPECT_TRUE(inv.problems.empty());
  ASSERT_EQ(inv.games.size(), 3u);
  for (auto& g : inv.games) {
    // Looks on disk, so an asset that was renamed or left out fails with its path printed.
    EXPECT_TRUE(std::filesystem::exists(Assets::Path(g.picture))) << g.picture;
    EXPECT_TRUE(std::filesystem::exists(Assets::Path(g.video))) << g.video;
    EXPECT_TRUE(std::filesystem::exists(Assets::Path(g.icon))) << g.icon;
  }
}

}  // namespace
}  // namespace wc::testing
