#pragma once
// Where scenes come from: the scene-file loader implements this; the engine only asks for names.
#include <memory>
#include <string>

namespace wc {

class Scene;

// A scene file read and checked off the main thread, ready to build.
class ParsedScene {
 public:
  virtual ~ParsedScene() = default;
};

class SceneSource {
 public:
  virtual ~SceneSource() = default;
  virtual bool Exists(const std::string& name) const = 0;
  // Any thread. Throws std::runtime_error with a message naming the file on a bad file.
  virtual std::unique_ptr<ParsedScene> Read(const std::string& name) const = 0;
  // Main thread: creates the objects of `parsed` in `scene` without waking them. Throws on a bad file.
  virtual void Build(const ParsedScene& parsed, Scene& scene) const = 0;
};

}  // namespace wc
