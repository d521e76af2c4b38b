#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/FontAtlas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTextureRegistry.h"
#include "tests/engine/ui/UiFixture.h"

namespace wc::ui {
namespace {

float Area(const UiQuad& q) {
  float a = 0;
  for (int i = 0; i < 4; ++i) {
    const Vector2& p = q.v[i].position;
    const Vector2& n = q.v[(i + 1) % 4].position;
    a += p.x * n.y - n.x * p.y;
  }
  return a * 0.5f;  // positive when counter-clockwise
}

float Area(const UiMesh& m) {
  float a = 0;
  for (auto& q : m.quads) a += Area(q);
  return a;
}

TEST(FillTest, FilledAreaFollowsTheFractionForEveryMethodAndOrigin) {
  Rect r{10, 20, 100, 50};
  for (FillMethod method : {FillMethod::Horizontal, FillMethod::Vertical, FillMethod::Radial360}) {
    for (int origin = 0; origin < 4; ++origin) {
      for (bool clockwise : {true, false}) {
        // A radial fill sweeps an angle, so its area matches the fraction at the eighths (the corners and
        // edge midpoints); straight fills match everywhere.
        bool radial = method == FillMethod::Radial360;
        for (float amount : radial ? std::vector<float>{0, 0.125f, 0.25f, 0.5f, 0.875f, 1}
                                   : std::vector<float>{0, 0.1f, 0.3f, 0.5f, 0.8f, 1}) {
          UiMesh m;
          AppendFilledRect(m, r, Color::white(), {}, method, origin, clockwise, amount);
          EXPECT_NEAR(Area(m), 5000 * amount, 0.5f) << static_cast<int>(method) << " " << origin << " " << amount;
          for (auto& q : m.quads) EXPECT_GE(Area(q), -1e-3f) << "corners run counter-clockwise";
        }
      }
    }
  }
  float previous = 0;
  for (float amount = 0.05f; amount < 1; amount += 0.05f) {
    UiMesh m;
    AppendFilledRect(m, r, Color::white(), {}, FillMethod::Radial360, 0, true, amount);
    EXPECT_GT(Area(m), previous);
    previous = Area(m);
  }
  UiMesh m;
  AppendFilledRect(m, r, Color::white(), {}, FillMethod::Horizontal, 0, true, std::nanf(""));
  EXPECT_TRUE(m.quads.empty());
}

class DrawListTest : public UiFixture {};

TEST_F(DrawListTest, ParentsDrawBeforeChildrenAndSiblingsInOrder) {
  LoadScene(R"({"objects": [
    {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
      {"name": "Back", "components": [{"type": "RectTransform"}, {"type": "Image", "color": [1, 0, 0, 1]}],
       "children": [{"name": "Inner", "components": [{"type": "RectTransform"}, {"type": "Image", "color": [0, 1, 0, 1]}]}]},
      {"name": "Front", "components": [{"type": "RectTransform"}, {"type": "Image", "color": [0, 0, 1, 1]}]},
      {"name": "Hidden", "active": false, "components": [{"type": "RectTransform"}, {"type": "Image"}]},
      {"name": "Bar", "components": [{"type": "RectTransform", "sizeDelta": [200, 20]},
         {"type": "ProgressBar", "fillAmount": 0.25, "color": [1, 1, 0, 1]}]}
    ]}]})");
  const UiDrawList& list = Context::Current().Get<UiSystem>().drawList();
  ASSERT_EQ(list.quads.size(), 5u);
  EXPECT_EQ(list.quads[0].v[0].color, Color::red());
  EXPECT_EQ(list.quads[1].v[0].color, Color::green());
  EXPECT_EQ(list.quads[2].v[0].color, Color::blue());
  // The bar: its background, then a quarter-wide fill from the left edge.
  EXPECT_NEAR(list.quads[4].v[1].position.x - list.quads[4].v[0].position.x, 50, 1e-3);
  EXPECT_NEAR(list.quads[4].v[0].position.x, 170, 1e-3);
  EXPECT_EQ(list.screenSize, (Vector2{540, 960}));
  world.Find("Bar")->GetComponent<ProgressBar>()->SetFillAmount(7);
  world.Step();
  EXPECT_NEAR(list.quads[4].v[1].position.x - list.quads[4].v[0].position.x, 200, 1e-3);
}

TEST_F(DrawListTest, TextBecomesGlyphQuadsOverAnAtlasTexture) {
  LoadScene(R"({"objects": [
    {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
      {"name": "Label", "components": [{"type": "RectTransform", "sizeDelta": [400, 100]},
         {"type": "Text", "text": "Coins 350", "fontSize": 32, "alignment": "MiddleCenter"}]}]}]})");
  const UiDrawList& list = Context::Current().Get<UiSystem>().drawList();
  ASSERT_EQ(list.quads.size(), 8u);  // one per visible glyph, none for the space
  const UiQuad& first = list.quads.front();
  ASSERT_EQ(first.texture.source, UiTextureSource::Registry);
  const UiTexture* atlas = Context::Current().Get<UiTextureRegistry>().Find(first.texture.id);
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(atlas->width, FontAtlas::kFirstPageSize);
  // Centred: the text's extent is symmetric about the rectangle's centre (270).
  float minX = 1e9f, maxX = -1e9f;
  for (auto& q : list.quads) {
    for (auto& v : q.v) {
      minX = std::min(minX, v.position.x);
      maxX = std::max(maxX, v.position.x);
    }
  }
  EXPECT_NEAR((minX + maxX) * 0.5f, 270, 3);

  auto* text = world.Find("Label")->GetComponent<Text>();
  text->outlineWidth = 2;
  world.Step();
  EXPECT_EQ(list.quads.size(), 40u);  // four outline copies beneath the glyphs
  EXPECT_EQ(list.quads.back().v[0].color, Color::white());
}

// The atlas keeps no copy of its pages: glyphs are written into the registry's texture, and a frame that
// adds glyphs makes one new version of the page for the renderer, a frame without new glyphs none.
TEST_F(DrawListTest, GlyphsGoIntoTheRegistrysPageOneVersionAFrame) {
  LoadScene(R"({"objects": [
    {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
      {"name": "Label", "components": [{"type": "RectTransform", "sizeDelta": [400, 100]},
         {"type": "Text", "text": "ab", "fontSize": 32}]}]}]})");
  const UiDrawList& list = Context::Current().Get<UiSystem>().drawList();
  ASSERT_FALSE(list.quads.empty());
  auto& reg = Context::Current().Get<UiTextureRegistry>();
  const std::uint32_t page = list.quads.front().texture.id;
  auto covered = [&] {
    const UiTexture* t = reg.Find(page);
    return t ? std::count_if(t->pixels.begin(), t->pixels.end(), [](std::uint8_t c) { return c != 0; }) : 0;
  };
  ASSERT_EQ(reg.Find(page)->format, UiPixelFormat::Coverage8);
  const auto before = covered();
  EXPECT_GT(before, 0);
  const std::uint64_t v = reg.Find(page)->version;

  world.Find("Label")->GetComponent<Text>()->SetText("abcdefgh");
  world.Step();
  EXPECT_GT(covered(), before);
  EXPECT_EQ(reg.Find(page)->version, v + 1);
  world.Step();
  EXPECT_EQ(reg.Find(page)->version, v + 1);
}

// A picture from a file stays while an image shows it: shared by two, kept when one switches to another
// texture, gone from the registry (pixels and, at the renderer's next prune, the GPU copy) with the last one,
// and read again when an image asks for it later.
TEST_F(DrawListTest, AFilePictureGoesWithTheLastImageThatShowsIt) {
  LoadScene(R"({"objects": [
    {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
      {"name": "A", "components": [{"type": "RectTransform"}, {"type": "Image", "texture": "icons/coin.png"}]},
      {"name": "B", "components": [{"type": "RectTransform"}, {"type": "Image", "texture": "icons/coin.png"}]}]}]})");
  auto& reg = Context::Current().Get<UiTextureRegistry>();
  Image* a = world.Find("A")->GetComponent<Image>();
  Image* b = world.Find("B")->GetComponent<Image>();
  const std::uint32_t coin = a->texture().id;
  ASSERT_NE(coin, 0u);
  EXPECT_EQ(b->texture().id, coin);  // loaded once

  a->SetTexture({});
  world.Step();
  EXPECT_NE(reg.Find(coin), nullptr);  // B still shows it
  const std::uint64_t generation = reg.generation();
  world.engine().Destroy(*world.Find("B"));
  world.Step();
  EXPECT_EQ(reg.Find(coin), nullptr);
  EXPECT_GT(reg.generation(), generation);  // the renderer drops its copy

  ASSERT_TRUE(a->SetTexturePath("icons/coin.png"));
  ASSERT_NE(reg.Find(a->texture().id), nullptr);
  EXPECT_TRUE(a->SetTexturePath("icons/coin.png"));  // the same picture again keeps it
  EXPECT_NE(reg.Find(a->texture().id), nullptr);
}

TEST(Utf8Test, BadBytesBecomeReplacementCharacters) {
  EXPECT_EQ(DecodeUtf8("a\xC3\xA9z"), U"a\u00E9z");
  EXPECT_EQ(DecodeUtf8("\xFF"), U"\uFFFD");
  EXPECT_EQ(DecodeUtf8("\xE2\x82"), U"\uFFFD\uFFFD");        // cut short
  EXPECT_EQ(DecodeUtf8("\xC0\xAF"), U"\uFFFD\uFFFD");        // overlong
  EXPECT_EQ(DecodeUtf8("\xED\xA0\x80"), U"\uFFFD\uFFFD\uFFFD");  // surrogate
}

TEST(TextureRegistryTest, RejectsWrongSizesAndBadFiles) {
  auto& reg = Context::Current().Get<UiTextureRegistry>();
  EXPECT_EQ(reg.Create("bad", 2, 2, std::vector<std::uint8_t>(15)), 0u);
  EXPECT_EQ(reg.Create("huge", 100000, 1, {}), 0u);
  std::uint32_t id = reg.Create("ok", 1, 1, {1, 2, 3, 4});
  ASSERT_NE(id, 0u);
  std::uint64_t v = reg.Find(id)->version;
  EXPECT_TRUE(reg.Update(id, 1, 1, {5, 6, 7, 8}));
  EXPECT_GT(reg.Find(id)->version, v);
  EXPECT_EQ(reg.PixelsToEdit(0xFFFFFFu), nullptr);
  EXPECT_FALSE(reg.Touch(0xFFFFFFu));
  v = reg.Find(id)->version;
  reg.PixelsToEdit(id)[0] = 9;
  EXPECT_TRUE(reg.Touch(id));
  EXPECT_EQ(reg.Find(id)->pixels[0], 9);
  EXPECT_GT(reg.Find(id)->version, v);
  EXPECT_EQ(reg.LoadAsset("../../etc/passwd"), 0u);
  EXPECT_EQ(reg.LoadFile("/nonexistent.png"), 0u);
  reg.Remove(id);
}

// A picture the page holds (the web's video element) takes the texture over until pixels come again; each
// change is a new version for the renderer, and the pixels stay to fill the texture meanwhile.
TEST(TextureRegistryTest, AnExternalPictureTakesOverUntilPixelsComeAgain) {
  auto& reg = Context::Current().Get<UiTextureRegistry>();
  EXPECT_FALSE(reg.ShowExternal(0xFFFFFFu, 7));
  std::uint32_t id = reg.Create("video", 1, 1, {0, 0, 0, 255});
  ASSERT_NE(id, 0u);
  std::uint64_t v = reg.Find(id)->version;
  ASSERT_TRUE(reg.ShowExternal(id, 7));
  EXPECT_EQ(reg.Find(id)->externalImage, 7u);
  EXPECT_GT(reg.Find(id)->version, v);
  EXPECT_EQ(reg.Find(id)->pixels.size(), 4u);
  EXPECT_EQ(reg.PixelsToEdit(id), nullptr);  // the page's picture is what shows
  v = reg.Find(id)->version;
  ASSERT_TRUE(reg.ShowExternal(id, 7));
  EXPECT_GT(reg.Find(id)->version, v);
  ASSERT_TRUE(reg.Update(id, 1, 1, {1, 2, 3, 4}));
  EXPECT_EQ(reg.Find(id)->externalImage, 0u);
  reg.Remove(id);
}

}  // namespace
}  // namespace wc::ui
