#include "app/ScenePreload.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/anim/ModelAsset.h"
#include "engine/core/Assets.h"
#include "tests/support/TempDir.h"

namespace wc::app {
namespace {

TEST(ScenePreload, TheModelsOfAShippedSceneAreParsedOnceAndShared) {
  // Twelve fish of six kinds, a customer, the arm, the counter, the backdrop and the water band.
  EXPECT_GE(PreloadSceneModels(Assets::Root(), "Preview"), 10);
  auto before = LoadModel("fish_clown");
  ASSERT_NE(before, nullptr);
  PreloadSceneModels(Assets::Root(), "Preview");
  EXPECT_EQ(LoadModel("fish_clown"), before);
}

TEST(ScenePreload, TemplatesNamedByObjectsAndFieldsAreFollowedAndBadFilesAreLeftAlone) {
  testing::TempDir root("wc-preload");
  std::filesystem::create_directories(root.path() / "scenes");
  std::filesystem::create_directories(root.path() / "templates");
  auto write = [&](const std::filesystem::path& file, const char* text) { std::ofstream(root.path() / file) << text; };
  write("scenes/Shop.json", R"({"objects": [{"template": "Stall"},
    {"name": "Spawner", "components": [{"type": "FishSpawner", "prefab": {"template": "Fish"}}]},
    {"name": "Deep", "children": [{"components": [{"type": "Model", "model": "counter"}]}]}]})");
  write("templates/Stall.json", R"({"components": [{"type": "Model", "model": "backdrop"}], "children": [
    {"template": "Stall"}]})");
  write("templates/Fish.json", R"({"components": [{"type": "Model", "model": "fish_tuna"}]})");
  write("scenes/Broken.json", R"({"objects": [{"components": [)");
  EXPECT_EQ(PreloadSceneModels(root.path(), "Shop"), 3);  // the self-reference is read once
  EXPECT_EQ(PreloadSceneModels(root.path(), "Broken"), 0);
  EXPECT_EQ(PreloadSceneModels(root.path(), "Missing"), 0);
  EXPECT_EQ(PreloadSceneModels(root.path(), "../scenes/Shop"), 0);
}

}  // namespace
}  // namespace wc::app
