// Every screen of the game at phone, narrow and landscape window sizes: each visible UI element and each
// framed 3D element (the order card, the speech bubble) lies inside the game's view.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/Boot.h"
#include "engine/core/Settings.h"
#include "engine/core/ViewFit.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiComponents.h"
#include "game/foundation/PersistedValues.h"
#include "tests/support/GameWorld.h"

namespace wc::testing {
namespace {

struct WindowSize {
  int width, height;
};

std::string Name(const WindowSize& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

// The view the game draws in for a window of `size`, with the limits the game is built with.
ViewRect ViewFor(WindowSize size) {
  Settings settings;
  app::DefineAllSettings(settings);
  return FitView(size.width, size.height, ui::ViewAspects(settings));
}

struct Outside {
  std::string what;
  float minX, minY, maxX, maxY;
};

class ScreenSizesTest : public ::testing::TestWithParam<WindowSize> {
 protected:
  void SetUp() override {
    view = ViewFor(GetParam());
    Context::Current().Get<ui::UiSystem>().SetScreenSize(view.width, view.height);
    Screen::SetSize(view.width, view.height);
  }
  void TearDown() override { Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight); }

  std::string PathOf(GameObject& o) {
    std::string path = o.name;
    for (Transform* t = o.transform().parent(); t; t = t->parent()) path = t->gameObject().name + "/" + path;
    return path;
  }

  void CheckBox(const std::string& what, const std::vector<Vector2>& points, std::vector<Outside>& out) {
    float minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (Vector2 p : points) {
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    constexpr float kSlack = 1.0f;  // a pixel of rounding
    if (minX < -kSlack || minY < -kSlack || maxX > view.width + kSlack || maxY > view.height + kSlack) {
      out.push_back({what, minX, minY, maxX, maxY});
    }
  }

  // Visible UI graphics, and the 3D objects whose paths end in one of `framed` (their unit shapes, through the
  // main camera).
  std::vector<Outside> Outsiders(const std::vector<std::string>& framed) {
    std::vector<Outside> out;
    Engine& engine = game.world.engine();
    engine.ForEachObject([&](GameObject& o) {
      if (!o.activeInHierarchy()) return;
      auto* graphic = o.GetComponent<ui::Graphic>();
      auto* rect = o.GetComponent<ui::RectTransform>();
      if (graphic && rect && graphic->enabled() && graphic->drawColor().a > 0.01f) {
        ui::Canvas* canvas = nullptr;
        for (Transform* t = &o.transform(); t; t = t->parent()) {
          if (auto* c = t->gameObject().GetComponent<ui::Canvas>()) canvas = c;
        }
        if (!canvas) return;
        Vector3 corners[4];
        rect->GetWorldCorners(corners);
        const ScreenProjector* camera = canvas->IsOverlay() ? nullptr : canvas->camera();
        std::vector<Vector2> points;
        for (Vector3 c : corners) {
          Vector3 s = camera ? camera->WorldToScreenPoint(c) : c;
          points.push_back({s.x, s.y});
        }
        CheckBox(PathOf(o), points, out);
      }
      const std::string path = PathOf(o);
      if (std::any_of(framed.begin(), framed.end(), [&](const std::string& f) {
            return path.size() >= f.size() && path.compare(path.size() - f.size(), f.size(), f) == 0;
          })) {
        Camera* camera = Camera::main();
        ASSERT_NE(camera, nullptr);
        std::vector<Vector2> points;
        for (float x : {-0.5f, 0.5f})
          for (float y : {-0.5f, 0.5f})
            for (float z : {-0.5f, 0.5f}) {
              Vector3 s = camera->WorldToScreenPoint(o.transform().TransformPoint({x, y, z}));
              points.push_back({s.x, s.y});
            }
        CheckBox(PathOf(o), points, out);
        ++framedSeen;
      }
    });
    return out;
  }

  void ExpectInside(const std::string& scene, const std::vector<std::string>& framed) {
    std::vector<Outside> out = Outsiders(framed);
    for (const Outside& o : out) {
      ADD_FAILURE() << scene << " at " << Name(GetParam()) << " (view " << view.width << "x" << view.height
                    << "): " << o.what << " spans x " << o.minX << ".." << o.maxX << ", y " << o.minY << ".."
                    << o.maxY;
    }
  }

  ViewRect view;
  GameWorld game;
  int framedSeen = 0;
};

TEST_P(ScreenSizesTest, TheTitleWithItsRequestAndPlayButtonFits) {
  ClearedLevel::SetValue(0);
  ASSERT_TRUE(game.Start("TitleScene"));
  game.StepSeconds(6);  // the customer has walked in and asks; PLAY is up
  ASSERT_TRUE(game.Active("Comment"));
  ASSERT_TRUE(game.Active("PlayButton"));
  ExpectInside("TitleScene", {"Comment/Bubble", "Comment/Tail"});
  EXPECT_EQ(framedSeen, 2);
}

TEST_P(ScreenSizesTest, TheSettingsPanelFits) {
  ASSERT_TRUE(game.Start("TitleScene"));
  game.Step();
  GameObject* panel = game.world.Find("SettingsPanel");
  ASSERT_NE(panel, nullptr);
  panel->SetActive(true);
  game.StepSeconds(1);
  ExpectInside("the settings panel", {});
}

TEST_P(ScreenSizesTest, TheGameSceneWithItsOrderCardFits) {
  ClearedLevel::SetValue(0);
  ASSERT_TRUE(game.Start("GameScene"));
  game.StepSeconds(3);
  ExpectInside("GameScene", {"RequestDisplay/Card", "RequestDisplay/CardRim"});
  EXPECT_EQ(framedSeen, 2);
}

TEST_P(ScreenSizesTest, TheResultSceneWithItsNextButtonFits) {
  ResultState::SetValue(true);
  ASSERT_TRUE(game.Start("ResultScene"));
  game.StepSeconds(5);
  ASSERT_TRUE(game.Active("NextButton"));
  ExpectInside("ResultScene", {});
}

TEST_P(ScreenSizesTest, TheLoadingSceneFits) {
  ASSERT_TRUE(game.Start("LoadingScene"));
  game.StepSeconds(1);
  ExpectInside("LoadingScene", {});
}

// Narrow, the portrait phone the game is made for, a tall phone's browser, and two landscape windows.
INSTANTIATE_TEST_SUITE_P(Windows, ScreenSizesTest,
                         ::testing::Values(WindowSize{300, 960}, WindowSize{540, 960}, WindowSize{390, 844},
                                           WindowSize{960, 540}, WindowSize{1280, 720}),
                         [](const ::testing::TestParamInfo<WindowSize>& info) { return "w" + Name(info.param); });

TEST(ViewFitTest, AWindowWithinTheAspectsIsAllViewAndOneOutsideGetsCentredBars) {
  struct Case {
    int w, h;
    ViewRect expected;
  } cases[] = {
      {540, 960, {0, 0, 540, 960}},     // the reference
      {390, 844, {0, 0, 390, 844}},     // a tall phone: extends up and down
      {600, 800, {0, 0, 600, 800}},     // 3:4: extends to the sides
      {300, 960, {0, 146, 300, 667}},   // narrower than 0.45: bars above and below
      {1280, 720, {352, 0, 576, 720}},  // landscape: bars at the sides
      {960, 540, {264, 0, 432, 540}},
      {0, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitView(c.w, c.h, {0.45f, 0.8f}), c.expected) << c.w << "x" << c.h;
  }
  EXPECT_EQ(FitView(1280, 720, {}), (ViewRect{0, 0, 1280, 720}));  // no limits: the whole window
}

}  // namespace
}  // namespace wc::testing
