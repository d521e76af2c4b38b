#pragma once
namespace wc {

class Application {
 public:
  static void Quit();
  static bool isPlaying();
  static bool isHeadless();
  // Delivered to every active behaviour at the start of the next frame, as a phone's pause notice would be.
  static void NotifyPause(bool paused);
};

}  // namespace wc
