#pragma once
// A headless engine for tests: virtual clock, seeded random, an in-memory save store, scene files from
// inline JSON or the real assets, and a capture of every log line.
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene_io/SceneFiles.h"

namespace wc::testing {

class TestWorld {
 public:
  explicit TestWorld(EngineOptions options = {});
  ~TestWorld();

  Engine& engine() { return *engine_; }
  SceneFiles& files() { return *files_; }
  LogCapture& log() { return log_; }
  prefs::PrefsStore& store() { return *store_; }

  void AddScene(const std::string& name, std::string json) { files_->AddInlineScene(name, std::move(json)); }
  void AddTemplate(const std::string& name, std::string json) { files_->AddInlineTemplate(name, std::move(json)); }
  // Loads a scene now, as the application's first scene would be. False (and an error line) on failure.
  bool Load(const std::string& name) { return engine_->LoadFirstScene(name); }

  void Step(int frames = 1);
  // Steps whole frames until at least `seconds` of game time have passed.
  void StepSeconds(double seconds);

  GameObject* Find(const std::string& name) const;

 private:
  LogCapture log_;
  std::unique_ptr<prefs::PrefsStore> store_;
  std::unique_ptr<Engine> engine_;
  std::shared_ptr<SceneFiles> files_;
};

}  // namespace wc::testing
