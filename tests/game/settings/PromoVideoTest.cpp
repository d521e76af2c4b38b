/*
 * Checks the promotional video: the game it picks, the store page a tap opens, the texture it
 * plays into, and the failure of a scene with a malformed game entry. The fixture's tests use the
 * PromoVideo template, while the later ones write their own scenes to control the initial clip and
 * the list of games. Where the pick matters, Random is seeded before the load, so the picks repeat
 * from run to run.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/core/Random.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTextureRegistry.h"
#include "engine/video/VideoPlayer.h"
#include "game/settings/OurGamesVideoClip.h"
#include "tests/game/settings/SettingsWorld.h"

namespace wc::testing {
namespace {

// Keyed by the name shown on screen, so a test can go from the text to the address it expects. The
// size also says how many games have to turn up.
const std::map<std::string, std::string> kStorePages = {
    {"Kite Harbor", "https://play.google.com/store/apps/details?id=com.wendlecove.kiteharbor"},
    {"Lantern Drift", "https://play.google.com/store/apps/details?id=com.wendlecove.lanterndrift"},
    {"Pebble Tumble", "https://play.google.com/store/apps/details?id=com.wendlecove.pebbletumble"},
};

class PromoVideoTest : public ::testing::Test {
 protected:
  void SetUp() override { w.world.AddScene("Promo", R"({"objects": [{"template": "PromoVideo"}]})"); }
  std::string ShownName() { return w.Get<ui::Text>("AppName").text(); }
  SettingsWorld w;
};

TEST_F(PromoVideoTest, RepeatedVisitsShowEveryGameAndATapOpensTheStorePageOfTheOneShown) {
  // Without a fixed seed, twenty even draws from three games would miss one of them in about one
  // run of 1,100: 3 times (2/3) to the power of 20 is roughly 0.0009.
  Random::InitState(2024);
  std::set<std::string> shown;
  for (int visit = 0; visit < 20; ++visit) {
    ASSERT_TRUE(w.Load("Promo"));
    const std::string name = ShownName();
    // Stops at a name outside the table, for which the at() below would throw.
    ASSERT_EQ(kStorePages.count(name), 1u) << "shows \"" << name << "\"";
    shown.insert(name);
    auto& clip = w.Get<OurGamesVideoClip>("Video");
    // Ties the playing clip to the entry at the chosen index, so that the name, the video and the
    // address are known to come from one game.
    EXPECT_EQ(w.Get<VideoPlayer>("Video").clip(), clip._ourGameDatas[static_cast<std::size_t>(clip.index)].Clip);
    // The opener lives as long as the world and keeps its list over the loads, so the earlier
    // visits are cleared before comparing with a single address.
    w.links.opened.clear();
    w.Tap("Video");
    EXPECT_EQ(w.links.opened, std::vector<std::string>{kStorePages.at(name)});
  }
  EXPECT_EQ(shown.size(), kStorePages.size());
}

TEST_F(PromoVideoTest, TheVideoPlaysIntoATextureSizedFromTheInitialClipThatGoesWithTheScene) {
  ASSERT_TRUE(w.Load("Promo"));
  auto& clip = w.Get<OurGamesVideoClip>("Video");
  auto& player = w.Get<VideoPlayer>("Video");
  // Kept as a plain number so the texture can still be looked up at the end, when the scene that
  // held clip and player has been replaced.
  const std::uint32_t id = clip.renderTexture();
  ASSERT_NE(id, 0u);
  EXPECT_EQ(player.targetTexture(), id);
  EXPECT_EQ(w.Get<ui::RawImage>("Video").texture(), (ui::UiTextureRef{ui::UiTextureSource::Registry, id}));
  const ui::UiTexture* texture = Context::Current().Get<ui::UiTextureRegistry>().Find(id);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->width, 320);
  EXPECT_EQ(texture->height, 180);

  const std::uint64_t before = texture->version;
  w.world.StepSeconds(0.5);
  EXPECT_TRUE(player.isPlaying());
  // Looked up again after the frames, so the check does not lean on the earlier pointer still
  // being valid.
  texture = Context::Current().Get<ui::UiTextureRegistry>().Find(id);
  ASSERT_NE(texture, nullptr);
  EXPECT_GT(texture->version, before);  // frames arrive in the texture

  w.world.AddScene("Empty", R"({"objects": []})");
  ASSERT_TRUE(w.Load("Empty"));
  EXPECT_EQ(Context::Current().Get<ui::UiTextureRegistry>().Find(id), nullptr);
}

// One promoted game is always the one shown. An initial clip that does not open leaves the size to the chosen
// clip, with a warning, instead of leaving the video without a picture.
struct ClipCase {
  const char* name;
  const char* initialClip;
  // Both cases expect 320, so the width does not tell which clip supplied it. The warning does.
  int expectedWidth;
  bool warns;
};

class PromoVideoClipTest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(PromoVideoClipTest, OneGameIsAlwaysShownInATextureOfTheInitialSize) {
  const ClipCase& c = GetParam();
  SettingsWorld w;
  // The clip's path is put between the JSON quotes as it is, so a case must not use a quote or a
  // backslash in it. The ref fields point at the numeric ids: 1 is the object with the player and
  // the picture, 2 the one with the name's text.
  w.world.AddScene("One", std::string(R"({"objects": [
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"id": 1, "name": "Video", "components": [
        {"type": "RectTransform", "sizeDelta": [320, 180]},
        {"type": "RawImage"},
        {"type": "VideoPlayer", "clip": ")") + c.initialClip + R"(", "playAudio": false},
        {"type": "OurGamesVideoClip", "_videoPlayer": {"ref": 1}, "_rawImageForVideo": {"ref": 1}, "_appName": {"ref": 2},
         "_ourGameDatas": [["videos/pebble_tumble.webm", "Pebble Tumble", "https://example.com/android", "https://example.com/ios"]]}]},
      {"id": 2, "name": "AppName", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}]})");
  // With a single entry the index has to be 0 whatever the seed, and each seed loads the scene
  // afresh.
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    Random::InitState(seed);
    ASSERT_TRUE(w.Load("One"));
    auto& clip = w.Get<OurGamesVideoClip>("Video");
    EXPECT_EQ(clip.index, 0);
    EXPECT_EQ(w.Get<ui::Text>("AppName").text(), "Pebble Tumble");
    const ui::UiTexture* texture = Context::Current().Get<ui::UiTextureRegistry>().Find(clip.renderTexture());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width, c.expectedWidth);
    clip.OpenURL();
  }
  // One address for each of the three seeds. It is the third string of the game entry; the fourth,
  // the iOS address, must not be opened here.
  EXPECT_EQ(w.links.opened, std::vector<std::string>(3, "https://example.com/android"));
  EXPECT_EQ(w.world.log().ContainsSubstring("the picture takes the chosen clip's size"), c.warns);
}

INSTANTIATE_TEST_SUITE_P(Clips, PromoVideoClipTest,
                         ::testing::Values(ClipCase{"InitialClipOpens", "videos/kite_harbor.webm", 320, false},
                                           ClipCase{"InitialClipMissing", "videos/missing.webm", 320, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PromoVideoFieldsTest, AMalformedGameEntryStopsTheLoadNamingTheField) {
  SettingsWorld w;
  // The entry has two strings where the scene above gives four: the clip and the name are there,
  // both addresses are missing.
  w.world.AddScene("Bad", R"({"objects": [{"name": "Video", "components": [
    {"type": "OurGamesVideoClip", "_ourGameDatas": [["videos/kite_harbor.webm", "Kite Harbor"]]}]}]})");
  // Calls the inner world's Load, which steps no frame afterwards, because the scene must already
  // fail while it is being loaded.
  EXPECT_FALSE(w.world.Load("Bad"));
  EXPECT_TRUE(w.world.log().ContainsSubstring("_ourGameDatas"));
}

}  // namespace
}  // namespace wc::testing
