/*
 * Checks the coin reward for the first tap on the Instagram link: 100 coins paid once, remembered
 * over a reload, and still owed when the scene has no balance or the store cannot save. The tests
 * load the panel in a SettingsWorld, tap through the pointer, then compare the recorded links, the
 * balance, the stored flag, the badge and the log. The parameterised test at the end covers
 * UrlLink alone: what it hands to the opener and when it calls its subscribers.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/flow/TotalCoinObserver.h"
#include "game/foundation/PersistedValues.h"
#include "game/settings/UrlLink.h"
#include "tests/game/settings/SettingsWorld.h"
#include "tests/support/FullDiskVfs.h"
#include "tests/support/TempDir.h"

namespace wc::testing {
namespace {

const std::string kInstagram = "https://www.instagram.com/wendlecove.games/";
// The amount is part of this text and also of the sums in the tests, such as 250 to 350, so a new
// reward has to be changed in both.
const char* kPaidLine = "CoinRewardManager: follow reward of 100 coins paid";

class FollowRewardTest : public ::testing::Test {
 protected:
  bool BadgeShown() { return w.Object("RewardBadge").activeSelf(); }
  void OpenAndTapLink() {
    w.Tap("SettingsButton");
    w.Tap("InstagramLink");
  }
  SettingsWorld w;
};

TEST_F(FollowRewardTest, TheFirstTapOpensTheLinkPaysOnceAndHidesTheBadge) {
  // Stored before the load, so the scene starts from it: 250 and the reward of 100 give the 350
  // below.
  TotalCoin::SetValue(250);
  ASSERT_TRUE(w.Load());
  EXPECT_TRUE(BadgeShown());
  OpenAndTapLink();
  EXPECT_EQ(w.links.opened, std::vector<std::string>{kInstagram});
  EXPECT_FALSE(BadgeShown());
  EXPECT_EQ(TotalCoin::Value(), 350);
  // The default of -1 tells a missing key from a stored 0.
  EXPECT_EQ(prefs::PlayerPrefs::GetInt("InstagramFollowButtonTapped", -1), 1);
  EXPECT_EQ(w.world.log().Count(kPaidLine), 1);

  w.Tap("InstagramLink");
  EXPECT_EQ(w.links.opened.size(), 2u);
  EXPECT_EQ(TotalCoin::Value(), 350);
  EXPECT_FALSE(BadgeShown());
}

TEST_F(FollowRewardTest, OnceThePlayerHasFollowedTheBadgeIsHiddenFromTheStartAndTapsOnlyOpen) {
  InstagramFollowButtonTapped::SetValue(true);
  TotalCoin::SetValue(40);
  ASSERT_TRUE(w.Load());
  EXPECT_FALSE(BadgeShown());
  OpenAndTapLink();
  EXPECT_EQ(w.links.opened, std::vector<std::string>{kInstagram});
  EXPECT_EQ(TotalCoin::Value(), 40);
  EXPECT_FALSE(w.world.log().Contains(kPaidLine));
}

TEST_F(FollowRewardTest, AfterAReloadTheRewardIsNotPaidAgain) {
  // Nothing is stored beforehand, so the balance starts at 0 and the 100 below is the reward
  // alone. A second payment would show as 200.
  ASSERT_TRUE(w.Load());
  OpenAndTapLink();
  ASSERT_EQ(TotalCoin::Value(), 100);
  ASSERT_TRUE(w.Load());  // the scene again, reading everything from the store
  EXPECT_FALSE(BadgeShown());
  OpenAndTapLink();
  // Reads the balance held by the reloaded scene's observer, not the stored one.
  EXPECT_EQ(TotalCoinObserver::Singleton->Coin.Value(), 100);
  EXPECT_EQ(w.links.opened.size(), 2u);
}

TEST_F(FollowRewardTest, WithoutACoinBalanceInTheSceneTheRewardStaysOwed) {
  // Leaves out the TotalCoinObserver object that the default Panel scene puts beside the template.
  w.world.AddScene("NoCoins", R"({"objects": [{"template": "SettingsPanel"}]})");
  ASSERT_TRUE(w.Load("NoCoins"));
  OpenAndTapLink();
  EXPECT_EQ(w.links.opened.size(), 1u);
  EXPECT_TRUE(w.world.log().ContainsSubstring("the follow reward stays unpaid"));
  // The flag must not be written when nothing was paid, or the next load would hide the badge and
  // the reward would be lost.
  EXPECT_FALSE(prefs::PlayerPrefs::HasKey("InstagramFollowButtonTapped"));

  ASSERT_TRUE(w.Load());  // a scene with a balance: the badge is back and the tap pays
  EXPECT_TRUE(BadgeShown());
  OpenAndTapLink();
  EXPECT_EQ(TotalCoin::Value(), 100);
}

// A tap whose reward cannot be stored (the disk is full) is logged with that cause, the game plays on, and the
// reward stays owed with its badge: the next tap, with room on the disk, pays it once.
TEST(FollowRewardOnAFullDisk, TheRewardStaysOwedAndTheNextTapPaysIt) {
  // The order of these declarations matters: the disk is in place before the store opens its
  // files, and the world, which is given only a pointer to the store, comes last so that it is
  // destroyed first.
  FullDiskVfs disk;
  TempDir dir("wc-follow-full");
  auto store = prefs::PrefsStore::Open(dir.path());
  SettingsWorld w(store.get());
  ASSERT_TRUE(w.Load());
  w.Tap("SettingsButton");
  // Filled only after the load and the opening of the panel, so the writes that fail are those
  // from the tap onward.
  disk.SetFull(true);
  w.Tap("InstagramLink");
  w.world.Step(3);
  EXPECT_TRUE(w.world.log().ContainsSubstring("the follow reward could not be saved and stays unpaid"));
  EXPECT_TRUE(w.world.log().ContainsSubstring("database or disk is full"));
  // SQLite can roll a transaction back by itself when the disk is full. A further explicit
  // rollback would then fail with this text and blur the real cause.
  EXPECT_FALSE(w.world.log().ContainsSubstring("cannot rollback"));
  EXPECT_FALSE(w.world.log().Contains(kPaidLine));
  // The coins in memory stay at 0 as well, so the later tap brings them to 100 and not to 200.
  EXPECT_EQ(TotalCoinObserver::Singleton->Coin.Value(), 0);
  EXPECT_TRUE(w.Object("RewardBadge").activeSelf());

  disk.SetFull(false);
  EXPECT_FALSE(prefs::PlayerPrefs::HasKey("InstagramFollowButtonTapped"));
  w.Tap("InstagramLink");
  EXPECT_EQ(TotalCoin::Value(), 100);
  EXPECT_EQ(TotalCoinObserver::Singleton->Coin.Value(), 100);
  EXPECT_EQ(w.world.log().Count(kPaidLine), 1);
  EXPECT_FALSE(w.Object("RewardBadge").activeSelf());
}

// The link hands its address over unchanged and tells its subscribers about every tap, whether the address
// was opened or refused.
struct LinkCase {
  const char* name;
  const char* url;
  bool opened;
};

class UrlLinkTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(UrlLinkTest, OpensOnlyWebAddressesAndRaisesAfterEveryTap) {
  const LinkCase& c = GetParam();
  SettingsWorld w;
  // The address goes through dump, which quotes and escapes it as a JSON string, so it reaches the
  // component unchanged whatever characters it holds.
  w.world.AddScene("Link", std::string(R"({"objects": [{"name": "Link", "components": [{"type": "UrlLink", "_url": )") +
                               nlohmann::json(c.url).dump() + "}]}]}");
  ASSERT_TRUE(w.Load("Link"));
  UrlLink& link = w.Get<UrlLink>("Link");
  std::vector<std::size_t> openedWhenRaised;
  // Notes how many hand-overs had been made at the moment of the call. A 1 means the opener was
  // asked first, a 0 would mean the event came too early, and two entries that it was raised
  // twice.
  link.OnClickLink += [&] { openedWhenRaised.push_back(w.links.attempted.size()); };
  link.OnClick();
  // Refused addresses are listed here too, even the empty one: the link passes on what it holds,
  // and the refusal shows only in the opened list.
  EXPECT_EQ(w.links.attempted, std::vector<std::string>{c.url});
  EXPECT_EQ(w.links.opened.size(), c.opened ? 1u : 0u);
  if (c.opened) {
    EXPECT_EQ(w.links.opened[0], c.url);
  }
  EXPECT_EQ(openedWhenRaised, std::vector<std::size_t>{1});  // raised once, after the hand-over
  bool warned = false;
  // A refusal must leave at least one warning and an opened address none, so a warning from
  // loading the scene would also fail the opened cases.
  for (auto& line : w.world.log().Lines()) warned |= line.level == LogLevel::Warning;
  EXPECT_EQ(warned, !c.opened);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, UrlLinkTest,
    ::testing::Values(LinkCase{"Https", "https://www.instagram.com/wendlecove.games/", true},
                      LinkCase{"ShellCharactersStayOneArgument", "https://example.com/a;b|c$(touch x)&d='e'", true},
                      LinkCase{"FileRefused", "file:///etc/passwd", false},
                      LinkCase{"JavascriptRefused", "javascript:alert(1)", false},
                      LinkCase{"EmptyRefused", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wc::testing
