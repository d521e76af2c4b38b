#pragma once
// The game clock of the running engine. Inside a fixed step, time() is the fixed-step time.
namespace wc {

class Time {
 public:
  static float time();
  static float deltaTime();
  static float fixedDeltaTime();
  static void SetFixedDeltaTime(float seconds);
  static float fixedTime();
  static int frameCount();
  // Seconds since start-up on the wall clock; the virtual clock in headless runs.
  static double realtimeSinceStartup();
  static float timeScale();
  static void SetTimeScale(float scale);
};

}  // namespace wc
