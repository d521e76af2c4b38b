#pragma once
// Scene and template files (JSON) turned into scene objects and components.
//
//   { "objects": [ { "id": 1, "name": "Door", "active": true, "layer": 0, "tag": "Untagged",
//                    "transform": { "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1] },
//                    "components": [ { "type": "StopPoint", "id": 2, "Next": { "ref": 5 } } ],
//                    "children": [ ... ] },
//                  { "template": "Services" } ] }
//
// A template file holds one object in the same form. Ids are local to their file. Any unknown type, unknown
// field, wrong type or dangling reference stops the load with a message naming file, object, component, field.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/SceneSource.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "engine/scene_io/TemplateRef.h"

namespace wc {

class SceneLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SceneFiles final : public SceneSource {
 public:
  // Scenes and templates come from <assetRoot>/scenes and <assetRoot>/templates, or from inline texts.
  explicit SceneFiles(std::filesystem::path assetRoot, const ComponentRegistry& registry = Context::Current().Get<ComponentRegistry>());
  ~SceneFiles() override;

  // Inline texts take precedence over files (tests, tools).
  void AddInlineScene(const std::string& name, std::string json);
  void AddInlineTemplate(const std::string& name, std::string json);

  bool Exists(const std::string& name) const override;
  std::unique_ptr<ParsedScene> Read(const std::string& name) const override;
  void Build(const ParsedScene& parsed, Scene& scene) const override;

  bool TemplateExists(const std::string& name) const;
  // While set, the top-level instances of this template are left out of the scenes built (a start that
  // shows its first scene before that template's objects may wake, and instantiates them itself later).
  // Empty: nothing is left out.
  void SetHeldBackTemplate(std::string name);
  // Creates a copy of the template under `parent` (or at the scene root), woken unless a build is under way.
  // Null, with an error line, when the template is missing or malformed.
  GameObject* Instantiate(const std::string& templateName, Transform* parent,
                          std::optional<Vector3> position = std::nullopt,
                          std::optional<Quaternion> rotation = std::nullopt) const;
  // The same inside a scene being built: errors throw SceneLoadError.
  GameObject* InstantiateInto(const std::string& templateName, Scene& scene, Transform* parent) const;

  // What a scene names, read without building it (any thread): `visit` hears every component field of the
  // scene's objects and of every template they instantiate, as objects or through template fields (found by
  // the fields' own reading, so in the form the load accepts), each template once. A file that cannot be read
  // is skipped; the real load reports it.
  using FieldVisitor =
      std::function<void(const std::string& componentType, const std::string& field, const FieldReader& value)>;
  void VisitFields(const std::string& sceneName, const FieldVisitor& visit) const;

  std::filesystem::path ScenePath(const std::string& name) const;
  // Every scene a load may name (the files in the scenes folder and the inline ones), sorted.
  std::vector<std::string> SceneNames() const;
  std::filesystem::path TemplatePath(const std::string& name) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Instantiates a template through the running game's scene files.
GameObject* Instantiate(const TemplateRef& ref, Transform* parent = nullptr);
GameObject* Instantiate(const TemplateRef& ref, Vector3 position, Quaternion rotation, Transform* parent = nullptr);

}  // namespace wc
