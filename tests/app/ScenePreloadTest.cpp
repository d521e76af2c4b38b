#include "app/ScenePreload.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/Boot.h"
#include "engine/anim/ModelAsset.h"
#include "engine/core/Assets.h"
#include "engine/scene_io/ComponentRegistry.h"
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

// The form a scene names a template in is the one its loader takes: an object {"template": NAME}, or a
// template field holding the name as text.
TEST(ScenePreload, TemplatesNamedByObjectsAndFieldsAreFollowedAndBadFilesAreLeftAlone) {
  RegisterAllComponents(ComponentRegistry::Global());
  testing::TempDir root("wc-preload");
  std::filesystem::create_directories(root.path() / "scenes");
  std::filesystem::create_directories(root.path() / "templates");
  auto write = [&](const std::filesystem::path& file, const char* text) { std::ofstream(root.path() / file) << text; };
  write("scenes/Shop.json", R"({"objects": [{"template": "Stall"},
    {"name": "Result", "components": [{"type": "ResultStateApplyer", "_fishPolyPref": "Fish"}]},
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

// The shipped result scene names its fish set only through a template field; its six fish come along.
TEST(ScenePreload, TheResultScenesFishSetIsPreloaded) {
  RegisterAllComponents(ComponentRegistry::Global());
  testing::TempDir root("wc-preload-result");
  std::filesystem::create_directories(root.path() / "scenes");
  std::filesystem::create_directories(root.path() / "templates");
  std::filesystem::copy_file(Assets::Path("templates/ResultFishes.json"), root.path() / "templates/ResultFishes.json");
  std::ofstream(root.path() / "scenes/Result.json")
      << R"({"objects": [{"components": [{"type": "ResultStateApplyer", "_fishPolyPref": "ResultFishes"}]}]})";
  EXPECT_EQ(PreloadSceneModels(root.path(), "Result"), 6);
  EXPECT_GT(PreloadSceneModels(Assets::Root(), "ResultScene"), 6);
}

}  // namespace
}  // namespace wc::app
