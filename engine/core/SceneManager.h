#pragma once
// Loading scenes by name. A plain load takes effect after the current frame; an asynchronous one reads the
// file on a worker thread and replaces the scene on the main loop once it is ready.
#include <memory>
#include <string>

#include "engine/core/Event.h"

namespace wc {

class Scene;
class GameObject;

class AsyncOperation {
 public:
  bool isDone() const { return done_; }
  // 0..0.9 while the file is read, 1 once the scene has replaced the old one.
  float progress() const { return progress_; }
  // While false, a ready scene waits and progress stays at 0.9.
  bool allowSceneActivation = true;

 private:
  friend class Engine;
  bool done_ = false;
  float progress_ = 0;
};

class SceneManager {
 public:
  static void LoadScene(const std::string& name);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
  static Scene& GetActiveScene();
  static bool SceneExists(const std::string& name);
  // Raised after a scene's objects have woken, before any of them starts.
  static Event<Scene&>& sceneLoaded();
};

// Keeps the root of `object`'s hierarchy alive across scene loads.
void DontDestroyOnLoad(GameObject& object);

}  // namespace wc
