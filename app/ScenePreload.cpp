#include "app/ScenePreload.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>
#include <set>

#include "engine/anim/ModelAsset.h"

namespace wc::app {
namespace {

using nlohmann::json;

// Scene and template names are plain file names; anything else is the real load's to refuse.
bool IsPlainName(const std::string& name) {
  return !name.empty() && name.size() <= 128 && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
  });
}

std::optional<json> ReadJson(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  json doc = json::parse(in, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return std::nullopt;
  return doc;
}

struct Walk {
  std::filesystem::path root;
  std::set<std::string> models;
  std::set<std::string> templates;

  void Template(const std::string& name) {
    if (!IsPlainName(name) || !templates.insert(name).second) return;
    if (auto doc = ReadJson(root / "templates" / (name + ".json"))) Object(*doc);
  }

  void Object(const json& object) {
    if (!object.is_object()) return;
    if (auto t = object.find("template"); t != object.end() && t->is_string()) Template(*t);
    if (auto components = object.find("components"); components != object.end() && components->is_array()) {
      for (const json& c : *components) Component(c);
    }
    if (auto children = object.find("children"); children != object.end() && children->is_array()) {
      for (const json& child : *children) Object(child);
    }
  }

  void Component(const json& c) {
    if (!c.is_object()) return;
    if (c.value("type", "") == "Model") {
      if (auto m = c.find("model"); m != c.end() && m->is_string()) models.insert(*m);
    }
    // Fields that name templates (spawned objects) bring their models along.
    for (const auto& [key, value] : c.items()) {
      if (value.is_object() && value.contains("template") && value["template"].is_string()) Template(value["template"]);
      if (value.is_array()) {
        for (const json& item : value) {
          if (item.is_object() && item.contains("template") && item["template"].is_string()) Template(item["template"]);
        }
      }
    }
  }
};

}  // namespace

int PreloadSceneModels(const std::filesystem::path& assetRoot, const std::string& sceneName) {
  if (!IsPlainName(sceneName)) return 0;
  auto doc = ReadJson(assetRoot / "scenes" / (sceneName + ".json"));
  if (!doc || !doc->is_object()) return 0;
  Walk walk{assetRoot, {}, {}};
  if (auto objects = doc->find("objects"); objects != doc->end() && objects->is_array()) {
    for (const json& object : *objects) walk.Object(object);
  }
  for (const auto& name : walk.models) LoadModel(name);
  return static_cast<int>(walk.models.size());
}

}  // namespace wc::app
