/*
 * Checks when TenjinManager connects to the attribution service: once at start, once more after a
 * pause and resume, but not on a scene load or on a resume notice without a pause. The fixture
 * loads a scene holding the component and steps one frame, so its tests begin with one connection
 * already counted in the doubles. The last test works without the fixture: it takes the three
 * service entries out of the shipped template and boots them in a world of their own.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/Assets.h"
#include "game/services/FirebaseEventSender.h"
#include "game/services/RemoteConfigDataStore.h"
#include "game/services/TenjinManager.h"
#include "sdk/attribution/AttributionService.h"
#include "tests/game/services/ServiceWorld.h"

namespace wc::testing {
namespace {

class TenjinManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.AddScene("First", R"({"objects": [{"name": "Tenjin", "components": [{"type": "TenjinManager"}]}]})");
    world.AddScene("Second", R"({"objects": [{"name": "Copy", "components": [{"type": "TenjinManager"}]}]})");
    ASSERT_TRUE(world.Load("First"));
    world.Step();
  }
  // Steps a frame after each notice, so the pause and the resume fall in different frames.
  void PauseAndResume() {
    Application::NotifyPause(true);
    world.Step();
    Application::NotifyPause(false);
    world.Step();
  }
  // Declared before the world, so the doubles are built first and still exist while the world is
  // torn down.
  ServiceDoubles doubles;
  TestWorld world;
};

TEST_F(TenjinManagerTest, StartConnectsOnceWithTheBuildKey) {
  world.Step(10);
  EXPECT_EQ(doubles.attribution->Connects(), 1);
  EXPECT_THAT(doubles.attribution->Keys(), ::testing::ElementsAre(TenjinManager::API_KEY));
  EXPECT_TRUE(sdk::IsWellFormedAttributionKey(TenjinManager::API_KEY));
}

TEST_F(TenjinManagerTest, EachReturnFromTheBackgroundConnectsOnceMore) {
  PauseAndResume();
  EXPECT_EQ(doubles.attribution->Connects(), 2);
  PauseAndResume();
  EXPECT_EQ(doubles.attribution->Connects(), 3);
  Application::NotifyPause(true);
  world.Step(5);
  EXPECT_EQ(doubles.attribution->Connects(), 3);  // going away connects nothing
}

TEST_F(TenjinManagerTest, SceneLoadsDoNotConnect) {
  world.engine().RequestLoad("Second");
  world.Step(3);
  world.engine().RequestLoad("First");
  world.Step(3);

  EXPECT_EQ(doubles.attribution->Connects(), 1);
  EXPECT_NE(TenjinManager::Instance(), nullptr);
  // The second scene brought a second TenjinManager under this name. Back in the first scene it
  // must be gone, while an instance still stands.
  EXPECT_EQ(world.Find("Copy"), nullptr);
}

TEST_F(TenjinManagerTest, ResumeNoticeWithoutAPauseDoesNotConnect) {
  Application::NotifyPause(false);
  world.Step(2);
  EXPECT_EQ(doubles.attribution->Connects(), 1);
}

TEST(ServicesTemplate, HoldsTheThreeServiceBehaviours) {
  // The shipped template also holds other modules' services; these three are ours to check.
  std::ifstream in(Assets::Path("templates/Services.json"));
  // The last argument turns exceptions off: text that cannot be parsed, or a file that did not
  // open, gives a discarded value, which the next check rejects.
  auto document = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(document.is_object());
  std::vector<std::string> types;
  for (auto& child : document["children"]) {
    for (auto& component : child.value("components", nlohmann::json::array())) types.push_back(component["type"]);
  }
  for (const char* type : {"RemoteConfigDataStore", "FirebaseEventSender", "TenjinManager"}) {
    EXPECT_EQ(std::count(types.begin(), types.end(), type), 1) << type;
  }

  ServiceDoubles doubles;
  TestWorld world;
  nlohmann::json ours = {{"name", "Services"}, {"children", nlohmann::json::array()}};
  for (auto& child : document["children"]) {
    if (!child.contains("components")) continue;
    // A child is picked by its first component alone and then copied whole, with whatever else it
    // holds.
    const std::string type = child["components"][0]["type"];
    if (type == "RemoteConfigDataStore" || type == "FirebaseEventSender" || type == "TenjinManager")
      ours["children"].push_back(child);
  }
  world.AddTemplate("OurServices", ours.dump());
  world.AddScene("Boot", R"({"objects": [{"template": "OurServices"}]})");
  ASSERT_TRUE(world.Load("Boot"));
  world.Step();
  EXPECT_NE(RemoteConfigDataStore::Instance(), nullptr);
  EXPECT_NE(FirebaseEventSender::Instance(), nullptr);
  EXPECT_NE(TenjinManager::Instance(), nullptr);
  EXPECT_EQ(doubles.attribution->Connects(), 1);
}

}  // namespace
}  // namespace wc::testing
