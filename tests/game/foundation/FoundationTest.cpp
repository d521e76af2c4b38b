/*
 * Checks the ground the game's other code stands on: values kept in a key-value store, layer
 * numbers with their masks, and two ways for a component to register as the single instance. The
 * value tests go through the typed accessors on one side and the world's raw store on the other,
 * so they fix the stored form as well as the result. The singleton tests define a service that
 * outlives its scene and a manager that does not, then load scenes with extra copies to see which
 * one stays registered.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/SceneManager.h"
#include "game/foundation/PersistedValues.h"
#include "game/foundation/ProjectConstants.h"
#include "game/foundation/SingletonBehaviour.h"
#include "tests/support/TestWorld.h"

namespace wc::testing {
namespace {

TEST(PersistedValuesTest, FirstRunDefaults) {
  TestWorld world;
  EXPECT_TRUE(SoundActive::Value());
  EXPECT_TRUE(VibrationActive::Value());
  EXPECT_FALSE(ResultState::Value());
  EXPECT_FALSE(InstagramFollowButtonTapped::Value());
  EXPECT_EQ(ClearedLevel::Value(), 0);
  EXPECT_EQ(InterstitialShowTimes::Value(), 0);
  EXPECT_EQ(CountFromNotification::Value(), 0);
  EXPECT_EQ(TotalCoin::Value(), 0);
  // Checked after the reads above, since a default written back on reading would leave a key
  // behind.
  EXPECT_FALSE(world.store().HasKey("SoundActive"));  // reading never writes
}

TEST(PersistedValuesTest, BoolsAreStoredAsOneAndZeroAndOtherNumbersReadFalse) {
  TestWorld world;
  SoundActive::SetValue(false);
  EXPECT_EQ(world.store().GetInt("SoundActive"), 0);
  EXPECT_FALSE(SoundActive::Value());
  ResultState::SetValue(true);
  EXPECT_EQ(world.store().GetInt("ResultState"), 1);

  struct Case {
    int stored;
    bool expected;
  };
  // Only a stored 1 reads as true. A test for non-zero would pass for 1 and 0 but fail for 2 and
  // -1.
  for (Case c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
    world.store().SetInt("VibrationActive", c.stored);
    world.store().SetInt("InstagramFollowButtonTapped", c.stored);
    world.store().SetInt("ResultState", c.stored);
    EXPECT_EQ(VibrationActive::Value(), c.expected) << c.stored;
    EXPECT_EQ(InstagramFollowButtonTapped::Value(), c.expected) << c.stored;
    EXPECT_EQ(ResultState::Value(), c.expected) << c.stored;
    EXPECT_EQ(world.store().GetInt("VibrationActive"), c.stored);  // not repaired
  }
  EXPECT_EQ(SoundActive::ActiveStateNum(true), SoundActive::TRUE_NUM);
  EXPECT_TRUE(SoundActive::isActive(1));
  // The same rule on the bare conversion, without the store: 2 is not active.
  EXPECT_FALSE(SoundActive::isActive(2));
  EXPECT_EQ(ResultState::intFromValue(false), 0);
}

TEST(PersistedValuesTest, KeysAreTheOnesStoredFilesUse) {
  TestWorld world;
  ClearedLevel::SetValue(41);
  // Reads the value back before adding, so the 42 expected below shows that reading and writing
  // use the same key.
  ClearedLevel::SetValue(ClearedLevel::Value() + 1);
  TotalCoin::SetValue(4200);
  InterstitialShowTimes::SetValue(3);
  CountFromNotification::SetValue(2);
  // The literal keys are the point here. Renaming one would leave values saved by earlier runs
  // unread, and the player would fall back to the defaults.
  EXPECT_EQ(world.store().GetInt("ClearedLevel"), 42);
  EXPECT_EQ(world.store().GetInt("TotalCoin"), 4200);
  EXPECT_EQ(world.store().GetInt("InterstitialShowTimes"), 3);
  EXPECT_EQ(world.store().GetInt("CountFromNotification"), 2);
}

TEST(ProjectConstantsTest, EachMaskIsOneShiftedByItsLayer) {
// NAME is used for both the mask and the layer number and is also printed on failure. The macro
// brings its own semicolon, so its uses have none. For ATTACK_POINT, layer 9, the mask must be 1
// << 9 = 512.
#define WC_CHECK_LAYER(NAME) EXPECT_EQ(LayerMaskNo::NAME, 1 << LayerNo::NAME) << #NAME;
  WC_CHECK_LAYER(DEFAULT)
  WC_CHECK_LAYER(TRANSPARENT_FX)
  WC_CHECK_LAYER(IGNORE_RAYCAST)
  WC_CHECK_LAYER(WATER)
  WC_CHECK_LAYER(UI)
  WC_CHECK_LAYER(RAGDOLL)
  WC_CHECK_LAYER(ATTACK_POINT)
  WC_CHECK_LAYER(ATTACK_TARGET)
  WC_CHECK_LAYER(DIED_TARGET)
  WC_CHECK_LAYER(RENDER_AREA)
  WC_CHECK_LAYER(STICK)
  WC_CHECK_LAYER(RENDER_TEXTURE_TARGET)
  WC_CHECK_LAYER(MARKER)
#undef WC_CHECK_LAYER
  EXPECT_EQ(LayerNo::ATTACK_POINT, 9);
  // The mask check would still pass if a layer and its mask moved together, so these layer numbers
  // are pinned as well.
  EXPECT_EQ(LayerNo::ATTACK_TARGET, 10);
  EXPECT_EQ(LayerNo::DIED_TARGET, 11);
}

// A long-lived service and a per-scene manager, as the game writes them.
class ConfigStore : public SingletonBehaviour<ConfigStore> {
 public:
  static void Fields(FieldTable<ConfigStore>&) {}
  int wakes = 0;
  // Counts per object, so a value of 1 means that this copy's singleton setup ran exactly once.
  void AwakeSingleton() override { ++wakes; }
  // Without this the service would be destroyed along with its scene when the next one loads.
  void Start() override { DontDestroyOnLoad(gameObject()); }
};

class AreaManager : public Behaviour {
 public:
  // Empties when the registered object is destroyed, which frees the place for the next scene's
  // manager without any clearing code here.
  static inline Ref<AreaManager> Singleton;
  static void Fields(FieldTable<AreaManager>&) {}
  void Awake() override { ClaimSingleton(Singleton, *this); }
};

class SingletonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Context::Current().Get<ComponentRegistry>().Register<ConfigStore>("ConfigStore");
    Context::Current().Get<ComponentRegistry>().Register<AreaManager>("AreaManager");
    world.AddScene("First", R"({"objects": [{"name": "Store A", "components": [{"type": "ConfigStore"}]},
                                            {"name": "Area A", "components": [{"type": "AreaManager"}]}]})");
    world.AddScene("Second", R"({"objects": [{"name": "Store B", "components": [{"type": "ConfigStore"}]},
                                             {"name": "Area B", "components": [{"type": "AreaManager"}]},
                                             {"name": "Area C", "components": [{"type": "AreaManager"}]}]})");
    ASSERT_TRUE(world.Load("First"));
    // The step lets the service's Start run, so that it is marked to outlive its scene before a
    // test loads the second one.
    world.Step();
  }
  TestWorld world;
};

TEST_F(SingletonTest, ALaterCopyOfAServiceRemovesItselfAndNamesTheFirst) {
  ConfigStore* first = ConfigStore::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->gameObject().name, "Store A");
  SceneManager::LoadScene("Second");
  // One step for the switch and one more for the duplicate's removal to take effect.
  world.Step(2);
  EXPECT_EQ(ConfigStore::Instance(), first);
  EXPECT_EQ(world.Find("Store B"), nullptr);
  EXPECT_EQ(first->wakes, 1);
  auto texts = world.log().Texts();
  // The message must begin with the type's name, hence the comparison with position 0. It must
  // also name the object that holds the place, Store A, and not the copy that was removed.
  auto message = std::find_if(texts.begin(), texts.end(), [](auto& t) { return t.find("ConfigStore") == 0; });
  ASSERT_NE(message, texts.end());
  EXPECT_NE(message->find("Store A"), std::string::npos);
  EXPECT_NE(message->find("破棄"), std::string::npos);
}

TEST_F(SingletonTest, PerSceneRegistrationEmptiesWithItsSceneAndTheNextOneRegisters) {
  Ref<AreaManager> a = AreaManager::Singleton;
  ASSERT_TRUE(a);
  EXPECT_EQ(a->gameObject().name, "Area A");
  SceneManager::LoadScene("Second");
  world.Step();
  // The old manager is gone with its scene, so Area B does not count as a duplicate. Area C, which
  // wakes while Area B is registered, does.
  EXPECT_FALSE(a);
  ASSERT_TRUE(AreaManager::Singleton);
  EXPECT_EQ(AreaManager::Singleton->gameObject().name, "Area B");
  world.Step();
  EXPECT_EQ(world.Find("Area C"), nullptr);  // silent duplicate
  EXPECT_FALSE(world.log().ContainsSubstring("AreaManager"));
}

TEST_F(SingletonTest, TheInstanceGoesWithItsObjectAndTheNextCopyToWakeRegisters) {
  ConfigStore* first = ConfigStore::Instance();
  ASSERT_NE(first, nullptr);
  Destroy(first->gameObject());
  world.Step();
  EXPECT_EQ(ConfigStore::Instance(), nullptr);
  // The one warning comes from the read just above. The read at the start of the test found an
  // instance and logged nothing.
  EXPECT_EQ(world.log().Count("ConfigStoreis nothing"), 1);
  SceneManager::LoadScene("Second");
  world.Step(2);
  ConfigStore* next = ConfigStore::Instance();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->gameObject().name, "Store B");
  EXPECT_EQ(next->wakes, 1);
  // Store B met no registered copy, so it must not be reported as a duplicate.
  EXPECT_FALSE(world.log().ContainsSubstring("破棄"));
}

TEST(SingletonWakeTest, TheFirstCopyInASceneWinsAndTheOthersGoWithTheMessage) {
  TestWorld world;
  Context::Current().Get<ComponentRegistry>().Register<ConfigStore>("ConfigStore");
  world.AddScene("Three", R"({"objects": [{"name": "Store 1", "components": [{"type": "ConfigStore"}]},
                                          {"name": "Store 2", "components": [{"type": "ConfigStore"}]},
                                          {"name": "Store 3", "components": [{"type": "ConfigStore"}]}]})");
  ASSERT_TRUE(world.Load("Three"));
  world.Step();
  ConfigStore* winner = ConfigStore::Instance();
  ASSERT_NE(winner, nullptr);
  EXPECT_EQ(winner->gameObject().name, "Store 1");
  EXPECT_EQ(winner->wakes, 1);
  EXPECT_EQ(world.Find("Store 2"), nullptr);
  EXPECT_EQ(world.Find("Store 3"), nullptr);
  // Two copies are removed and each logs once, and both messages name the winner, Store 1.
  EXPECT_EQ(world.log().Count("ConfigStore のコンポーネントは既に別のゲームオブジェクト（Store 1）にアタッチされているため、破棄しました。"), 2);
}

TEST(SingletonLookupTest, MissingInstanceWarnsOnEveryRead) {
  TestWorld world;
  Context::Current().Get<ComponentRegistry>().Register<ConfigStore>("ConfigStore");
  // No scene is loaded, so no copy ever woke. The second read must warn again, which gives the
  // count of 2 below.
  EXPECT_EQ(ConfigStore::Instance(), nullptr);
  EXPECT_EQ(ConfigStore::Instance(), nullptr);
  EXPECT_EQ(world.log().Count("ConfigStoreis nothing"), 2);
}

}  // namespace
}  // namespace wc::testing
