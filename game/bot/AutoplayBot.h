#pragma once
// Plays the level loop by itself through the real input path: taps the title's play button, the result's
// next button and the ads' close buttons through the UI's pointer input, and drags a finger on the game
// scene's input surface so that the stick's tip moves toward a fish. It is an engine module: it looks at the
// scene and queues this frame's pointer events at the start of every frame (add it before the UI module so
// they are routed in the same frame). It works headless and in a window alike.
//
// A present offered in the result scene is opened (or doubled through the rewarded video, when asked and
// offered) before the next button is pressed.
//
// Strategies: "aim" strikes the target fish, "miss" strikes the other fish (every level is lost), "random"
// drags at random, "follow" plays as "aim" but first, on the title, opens the settings, taps the follow link
// (its one-time reward) and closes them again. The bot's own random source is seeded, apart from the game's.
#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace wc {

class GameObject;
class Fish;

enum class BotStrategy { Aim, Random, Miss, Follow };
std::optional<BotStrategy> ParseBotStrategy(std::string_view name);
std::string_view BotStrategyName(BotStrategy strategy);

struct AutoplayOptions {
  int levels = 1;
  BotStrategy strategy = BotStrategy::Aim;
  std::uint32_t seed = 1;
  // Asks the engine to quit once the title scene after the last level has loaded.
  bool quitWhenDone = true;
  // An offered present: watch the rewarded video for the double when it is offered, else open the gift.
  bool takeDoubledPresent = false;
};

struct AutoplaySummary {
  int levels = 0;
  int successes = 0;
  int failures = 0;
  int interstitials = 0;  // closed interstitials counted by the game during the run
  int coins = 0;          // coins gained during the run
  double gameTime = 0;
  double wallTime = 0;
  // One JSON object on one line.
  std::string ToJson() const;
};

class AutoplayBot final : public EngineModule {
 public:
  // Finger motion per frame is capped at this many pixels, as a quick swipe.
  static constexpr float kMaxPixelsPerFrame = 60.0f;
  // Share of the remaining distance asked for in one frame.
  static constexpr float kGain = 0.35f;
  static constexpr int kPointerId = 0;

  explicit AutoplayBot(AutoplayOptions options);

  void PollEvents() override;

  bool Done() const { return done_; }
  AutoplaySummary Summary() const;
  const AutoplayOptions& options() const { return options_; }

 private:
  void StartRun();
  bool CloseAdIfShown();
  void PlayTitle();
  // The follow strategy's visit to the settings; false once there is nothing (more) to do there.
  bool FollowOnTitle();
  void CountResultPress();
  void PlayResult();
  void PlayGame();
  // Taps the middle of a UI element, once per `cooldown` seconds of game time.
  bool TapElement(GameObject& element);
  void Drag(Vector2 delta);
  void Release();
  Fish* ChooseFish();

  AutoplayOptions options_;
  std::mt19937 random_;
  bool started_ = false;
  bool done_ = false;
  int startLevel_ = 0;
  int startCoins_ = 0;
  int startInterstitials_ = 0;
  int levelsPressed_ = 0;
  int successes_ = 0;
  int failures_ = 0;
  double lastTap_ = -1e9;
  ObjectId pressedResult_;
  // The present whose gift the bot taps, and how often it has: a present still offered after many taps cannot
  // be paid (a full disk), and the bot goes on to the next level instead of tapping it for ever.
  ObjectId tappedGift_;
  int giftTaps_ = 0;
  // The finger on the input surface.
  bool pressing_ = false;
  Vector2 finger_;
  ObjectId surface_;
  Vector2 randomHeading_;
  ObjectId aimedFish_;
  std::chrono::steady_clock::time_point wallStart_;
};

}  // namespace wc
