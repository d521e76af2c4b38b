#pragma once
// Tells the install-attribution service that the game is running: once when it starts and again after
// every return from the background. Main thread only.
#include <string>

#include "engine/scene_io/FieldTable.h"
#include "game/foundation/SingletonBehaviour.h"

namespace wc {

class TenjinManager : public SingletonBehaviour<TenjinManager> {
 public:
  // The application's key for the attribution service, a build setting (WC_TENJIN_API_KEY). Never logged.
  static const std::string API_KEY;

  void Start() override;
  void OnApplicationPause(bool paused) override;

  static void Fields(FieldTable<TenjinManager>&) {}

 private:
  void Connect();
  // A resume notice counts only after a pause notice, so a platform that reports "not paused" at launch
  // does not connect twice.
  bool _paused = false;
};

}  // namespace wc
