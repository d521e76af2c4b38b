/*
 * Checks when a requested scene really replaces the current one, and what stays when it can't. The
 * fixture loads "First", whose Loader asks for "Second" in its first Update, so a single Step
 * moves each test on to "Second". From there the tests ask for missing, malformed and asynchronous
 * scenes and look at the active scene's name, the log and old handles.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/SceneManager.h"
#include "tests/engine/core/Recorder.h"
#include "tests/support/TestWorld.h"

namespace wc::testing {
namespace {

class Loader : public Behaviour {
 public:
  std::string target;
  bool sawOldSceneAfterAsking = false;
  static void Fields(FieldTable<Loader>& t) { t.Field("target", &Loader::target); }
  void Update() override {
    // Clearing the target after the request makes each Loader ask only once.
    if (target.empty()) return;
    SceneManager::LoadScene(target);
    target.clear();
    // The asking code finishes its frame in the old scene.
    sawOldSceneAfterAsking = SceneManager::GetActiveScene().name() == "First";
  }
};

class Keeper : public Behaviour {
 public:
  // The handle is static and so outlives scenes and worlds; it reads empty once its object is
  // gone, where a raw pointer would dangle.
  static inline Ref<Keeper> Singleton;
  static void Fields(FieldTable<Keeper>&) {}
  void Awake() override {
    Singleton = Ref<Keeper>(this);
    DontDestroyOnLoad(gameObject());
  }
};

class SceneLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The component types must be known before a scene that names them is loaded. The registry
    // comes from the current context, and the world member already exists when SetUp runs.
    Recorder::Register();
    Context::Current().Get<ComponentRegistry>().Register<Loader>("Loader");
    Context::Current().Get<ComponentRegistry>().Register<Keeper>("Keeper");
    world.AddScene("First", R"({"objects": [
      {"name": "Asker", "components": [{"type": "Loader", "target": "Second"}]},
      {"name": "Keep", "components": [{"type": "Keeper"}]}]})");
    world.AddScene("Second", R"({"objects": [{"name": "New", "components": [{"type": "Recorder"}]}]})");
    // The journal is shared by the whole program, so entries of earlier tests are thrown away
    // before the load writes new ones.
    Journal().clear();
    ASSERT_TRUE(world.Load("First"));
  }
  TestWorld world;
};

TEST_F(SceneLoadTest, PlainLoadTakesEffectAfterTheAskingFrame) {
  // The handle is taken while "First" is active, so that its turning empty proves the old scene's
  // objects were destroyed.
  Ref<Loader> asker(world.Find("Asker")->GetComponent<Loader>());
  world.Step();
  EXPECT_TRUE(asker.IsEmpty());
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Second");
  EXPECT_NE(world.Find("New"), nullptr);
  // The persistent object survived; the old scene's handles read empty.
  EXPECT_TRUE(Keeper::Singleton);
}

TEST_F(SceneLoadTest, MissingSceneIsReportedAndChangesNothing) {
  SceneManager::LoadScene("NoSuchScene");
  world.Step();
  EXPECT_TRUE(world.log().ContainsSubstring("NoSuchScene"));
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Second");  // the Loader's own request still went through
}

TEST_F(SceneLoadTest, MalformedSceneKeepsTheCurrentOne) {
  // "Nope" is registered nowhere, so the JSON itself is valid and the scene fails while its
  // components are built.
  world.AddScene("Broken", R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})");
  world.Step();  // go to Second first
  SceneManager::LoadScene("Broken");
  world.Step();
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Second");
  EXPECT_TRUE(world.log().ContainsSubstring("object 'X' component 'Nope': unknown component type"));
}

TEST_F(SceneLoadTest, AsyncLoadReplacesTheSceneOnlyWhenReady) {
  // Moves on to "Second" first, so that the return to "First" shows as a change.
  world.Step();
  auto op = SceneManager::LoadSceneAsync("First");
  ASSERT_TRUE(op);
  op->allowSceneActivation = false;
  // Loading goes on in the background, so the loop steps and sleeps up to 200 times. Progress
  // halts at 0.9 while activation is held back.
  for (int i = 0; i < 200 && op->progress() < 0.9f; ++i) {
    world.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Second");
  op->allowSceneActivation = true;
  // A single step is enough to activate. The check follows at once, because the fresh "First" has
  // a Loader that asks for "Second" again in its first Update.
  world.Step();
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "First");
}

}  // namespace
}  // namespace wc::testing
