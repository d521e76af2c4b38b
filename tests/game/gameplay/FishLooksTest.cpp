// Every fish of the game scene's school has a look of its own: its own model, and a body colour far from every
// other fish's, so that the water's veil cannot blur two of them into one at phone size.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/anim/ModelAsset.h"
#include "engine/core/Assets.h"

namespace wc::testing {
namespace {

nlohmann::json GameScene() {
  std::ifstream in(Assets::Path("scenes/GameScene.json"));
  return nlohmann::json::parse(in);
}

// The Fish behaviour of an object of the scene file, or null.
const nlohmann::json* FishOf(const nlohmann::json& object) {
  if (!object.contains("components")) return nullptr;
  for (const auto& c : object["components"]) {
    if (c["type"] == "Fish") return &c;
  }
  return nullptr;
}

// The model of every object with a Fish behaviour: the Model component on one of its children.
std::map<std::string, std::string> FishModels() {
  const nlohmann::json scene = GameScene();
  std::map<std::string, std::string> models;
  for (const auto& object : scene["objects"]) {
    if (!FishOf(object)) continue;
    for (const auto& child : object.value("children", nlohmann::json::array())) {
      for (const auto& c : child.value("components", nlohmann::json::array())) {
        if (c["type"] == "Model") models[object["name"]] = c["model"];
      }
    }
  }
  return models;
}

// The colour that covers most of a model (its body, not its belly, eyes or fins), which is what tells one
// small fish from another.
Vector3 MainColour(const std::string& model) {
  std::string error;
  auto asset = LoadModelFile(Assets::Path("models/" + model + ".glb"), error);
  EXPECT_TRUE(asset) << error;
  if (!asset) return {};
  std::map<std::tuple<int, int, int>, float> areaByColour;
  for (const ModelNode& node : asset->nodes) {
    for (const ModelPart& part : node.parts) {
      const Mesh& m = *part.mesh;
      for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vector3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], c = m.positions[m.indices[i + 2]];
        const float w = Vector3::Cross(b - a, c - a).magnitude();
        const Color k = m.colors.empty() ? Color::white() : m.colors[m.indices[i]];
        areaByColour[{static_cast<int>(std::lround(k.r * 255)), static_cast<int>(std::lround(k.g * 255)),
                      static_cast<int>(std::lround(k.b * 255))}] += w;
      }
    }
  }
  std::tuple<int, int, int> main{};
  float most = -1;
  for (const auto& [c, area] : areaByColour) {
    if (area > most) most = area, main = c;
  }
  return Vector3{static_cast<float>(std::get<0>(main)), static_cast<float>(std::get<1>(main)),
                 static_cast<float>(std::get<2>(main))} *
         (1.0f / 255);
}

TEST(FishLooks, EveryFishOfTheSchoolLooksUnlikeEveryOther) {
  const auto models = FishModels();
  ASSERT_EQ(models.size(), 12u);
  std::map<std::string, Vector3> colour;
  for (const auto& [fish, model] : models) colour[fish] = MainColour(model);
  for (auto a = models.begin(); a != models.end(); ++a) {
    for (auto b = std::next(a); b != models.end(); ++b) {
      SCOPED_TRACE(a->first + " (" + a->second + ") and " + b->first + " (" + b->second + ")");
      EXPECT_NE(a->second, b->second);
      EXPECT_GT(Vector3::Distance(colour[a->first], colour[b->first]), 0.2f);
    }
  }
}

// The compass shows a fish by the picture drawn from its own model (tools/art/make_fish_icons.py).
TEST(FishLooks, EveryFishCarriesThePictureOfItsOwnModel) {
  const auto models = FishModels();
  const nlohmann::json scene = GameScene();
  int fish = 0;
  for (const auto& object : scene["objects"]) {
    const nlohmann::json* behaviour = FishOf(object);
    if (!behaviour) continue;
    ++fish;
    const std::string name = object["name"];
    SCOPED_TRACE(name);
    const std::string icon = behaviour->value("_compassIcon", "");
    EXPECT_EQ(icon, "icons/" + models.at(name) + ".png");
    EXPECT_TRUE(std::filesystem::is_regular_file(Assets::Path(icon)));
  }
  EXPECT_EQ(fish, 12);
}

}  // namespace
}  // namespace wc::testing
