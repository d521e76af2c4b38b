// The renderer's lists follow the components' lifecycle: in while enabled in an active object, out on every way
// of leaving, so a frame never meets a component that is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderScene.h"
#include "engine/render/WorldDrawable.h"
#include "tests/support/TestWorld.h"

namespace wc::testing {
namespace {

// Stands in for a drawable without drawing: its geometry call adds no batches, and the hooks only
// count how often each one ran.
struct CountingDrawable final : WorldDrawable {
  void AppendGeometry(const ViewBasis&, std::vector<SpriteBatch>&) const override {}
  void OnDrawableEnable() override { ++enabled; }
  void OnDrawableDisable() override { ++disabled; }
  int enabled = 0, disabled = 0;
};

// Compares addresses without dereferencing, so it can also be asked about components that have
// since been destroyed. T is deduced from both arguments, which must therefore agree on the type.
template <class T>
bool Listed(const std::vector<T*>& list, const T* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

class RenderSceneTest : public ::testing::Test {
 public:
  void SetUp() override {
    // The scene text is registered once; Build loads it again whenever a test needs a new start.
    world.AddScene("Empty", R"({"objects": []})");
    Build();
  }
  // A fresh scene with one object holding one component of each listed kind.
  void Build() {
    // Loading replaces the previous scene, so the pointers from an earlier Build are overwritten
    // below.
    ASSERT_TRUE(world.Load("Empty"));
    object = world.engine().CreateGameObject("Thing");
    camera = object->AddComponent<Camera>();
    renderer = object->AddComponent<MeshRenderer>();
    light = object->AddComponent<Light>();
    drawable = object->AddComponent<CountingDrawable>();
  }
  // Every one of the object's components is listed, or none is.
  void ExpectListed(bool listed) const {
    const RenderScene& scene = Context::Current().Get<RenderScene>();
    EXPECT_EQ(Listed(scene.cameras(), camera), listed);
    EXPECT_EQ(Listed(scene.renderers(), renderer), listed);
    EXPECT_EQ(Listed(scene.lights(), light), listed);
    // The list holds WorldDrawable pointers, so the cast is needed for Listed to deduce a single
    // T.
    EXPECT_EQ(Listed(scene.drawables(), static_cast<WorldDrawable*>(drawable)), listed);
  }

  TestWorld world;
  GameObject* object = nullptr;
  Camera* camera = nullptr;
  MeshRenderer* renderer = nullptr;
  Light* light = nullptr;
  CountingDrawable* drawable = nullptr;
};

TEST_F(RenderSceneTest, EnabledComponentsOfAnActiveObjectAreListed) { ExpectListed(true); }

TEST_F(RenderSceneTest, EveryWayOfLeavingTakesTheComponentsOut) {
  struct Case {
    const char* name;
    std::function<void(RenderSceneTest&)> leave;
  };
  const Case cases[] = {
      {"disabled", [](RenderSceneTest& t) {
         // The four pointers have different types, so the list must name their common base for the
         // loop to compile.
         for (Behaviour* b : std::initializer_list<Behaviour*>{t.camera, t.renderer, t.light, t.drawable})
           b->SetEnabled(false);
       }},
      {"deactivated", [](RenderSceneTest& t) { t.object->SetActive(false); }},
      {"object destroyed", [](RenderSceneTest& t) { t.world.engine().Destroy(*t.object); t.world.Step(); }},
      {"scene replaced", [](RenderSceneTest& t) { ASSERT_TRUE(t.world.Load("Empty")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case ends with its components disabled or destroyed, so the next one needs new ones.
    Build();
    c.leave(*this);
    ExpectListed(false);
  }
}

TEST_F(RenderSceneTest, ADestroyedComponentLeavesWithTheFlush) {
  world.engine().Destroy(*renderer);
  world.Step();
  // The list can be expected empty because "Empty" brings no objects and Build added just one
  // MeshRenderer.
  EXPECT_TRUE(Context::Current().Get<RenderScene>().renderers().empty());
  EXPECT_TRUE(Listed(Context::Current().Get<RenderScene>().cameras(), camera));
}

TEST_F(RenderSceneTest, ADrawableHearsItsEnablingThroughItsOwnHooks) {
  // The first enabling came from AddComponent in SetUp, since the object was already active.
  // Turning it off and on adds one to each counter, giving 2 and 1.
  EXPECT_EQ(drawable->enabled, 1);
  drawable->SetEnabled(false);
  drawable->SetEnabled(true);
  EXPECT_EQ(drawable->enabled, 2);
  EXPECT_EQ(drawable->disabled, 1);
  EXPECT_TRUE(Listed(Context::Current().Get<RenderScene>().drawables(), static_cast<WorldDrawable*>(drawable)));
}

}  // namespace
}  // namespace wc::testing
