#include "app/ScenePreload.h"

#include <set>

#include "engine/anim/ModelAsset.h"
#include "engine/scene_io/SceneFiles.h"

namespace wc::app {

int PreloadSceneModels(const std::filesystem::path& assetRoot, const std::string& sceneName) {
  // Its own scene files: the run's are made on the main thread once the display is open.
  SceneFiles files(assetRoot);
  std::set<std::string> models;
  files.VisitFields(sceneName, [&](const std::string& type, const std::string& field, const FieldReader& value) {
    if (type == "Model" && field == "model" && value.IsString()) models.insert(value.ReadString());
  });
  for (const auto& name : models) LoadModel(name);
  return static_cast<int>(models.size());
}

}  // namespace wc::app
