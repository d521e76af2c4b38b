#include "game/bot/AutoplayBot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerInput.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/flow/CustomerRequestUIManager.h"
#include "game/foundation/PersistedValues.h"
#include "game/gameplay/DragHandler.h"
#include "game/gameplay/Fish.h"
#include "game/gameplay/FishAttackedObserver.h"
#include "game/gameplay/GameTargetFishSelecter.h"
#include "game/gameplay/PlayerController.h"
#include "game/gameplay/StickEnd.h"
#include "game/result/ResultManager.h"
#include "sdk/ads/HouseAdOverlay.h"

namespace wc {
namespace {

constexpr double kTapCooldownSeconds = 0.3;
constexpr float kEdgeMargin = 40.0f;

std::optional<Vector2> ScreenPointOf(GameObject& element) {
  auto* rect = element.GetComponent<ui::RectTransform>();
  if (!rect) return std::nullopt;
  rect->LayoutChain();
  Vector3 corners[4];
  rect->GetWorldCorners(corners);
  Vector3 middle = (corners[0] + corners[2]) * 0.5f;
  ui::Canvas* canvas = element.GetComponentInParent<ui::Canvas>();
  if (canvas && !canvas->IsOverlay()) {
    if (const ScreenProjector* camera = canvas->camera()) {
      Vector3 p = camera->WorldToScreenPoint(middle);
      return Vector2{p.x, p.y};
    }
  }
  // An overlay canvas's world units are screen pixels.
  return Vector2{middle.x, middle.y};
}

Vector2 ClampLength(Vector2 v, float max) {
  float m = v.magnitude();
  return m > max && m > 0 ? v * (max / m) : v;
}

}  // namespace

std::optional<BotStrategy> ParseBotStrategy(std::string_view name) {
  if (name == "aim") return BotStrategy::Aim;
  if (name == "random") return BotStrategy::Random;
  if (name == "miss") return BotStrategy::Miss;
  return std::nullopt;
}

std::string_view BotStrategyName(BotStrategy strategy) {
  switch (strategy) {
    case BotStrategy::Aim: return "aim";
    case BotStrategy::Random: return "random";
    case BotStrategy::Miss: return "miss";
  }
  return "aim";
}

std::string AutoplaySummary::ToJson() const {
  nlohmann::ordered_json j;
  j["levels"] = levels;
  j["successes"] = successes;
  j["failures"] = failures;
  j["interstitials"] = interstitials;
  j["coins"] = coins;
  j["gameTime"] = std::round(gameTime * 1000.0) / 1000.0;
  j["wallTime"] = std::round(wallTime * 1000.0) / 1000.0;
  return j.dump();
}

AutoplayBot::AutoplayBot(AutoplayOptions options)
    : options_(options), random_(options.seed), wallStart_(std::chrono::steady_clock::now()) {}

void AutoplayBot::StartRun() {
  started_ = true;
  startLevel_ = ClearedLevel::Value();
  startCoins_ = TotalCoin::Value();
  startInterstitials_ = InterstitialShowTimes::Value();
  wallStart_ = std::chrono::steady_clock::now();
  Log::Info("Autoplay: " + std::to_string(options_.levels) + " levels, bot " +
            std::string(BotStrategyName(options_.strategy)) + ", seed " + std::to_string(options_.seed));
}

AutoplaySummary AutoplayBot::Summary() const {
  AutoplaySummary s;
  s.levels = levelsPressed_;
  s.successes = successes_;
  s.failures = failures_;
  s.interstitials = started_ ? InterstitialShowTimes::Value() - startInterstitials_ : 0;
  s.coins = started_ ? TotalCoin::Value() - startCoins_ : 0;
  s.gameTime = Engine::HasCurrent() ? Engine::Current().unscaledFrameTime() : 0;
  s.wallTime = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
  return s;
}

void AutoplayBot::PollEvents() {
  if (!Engine::HasCurrent()) return;
  if (!started_) StartRun();
  if (done_) return;
  const std::string& scene = SceneManager::GetActiveScene().name();

  if (levelsPressed_ >= options_.levels && scene == "TitleScene") {
    done_ = true;
    Release();
    Log::Debug("Autoplay: done; " + Summary().ToJson());
    if (options_.quitWhenDone) Engine::Current().RequestQuit();
    return;
  }
  // Counted before anything else: an interstitial may cover the result scene from the frame of the press on.
  CountResultPress();
  if (CloseAdIfShown()) return;
  if (FindObjectOfType<DragHandler>()) {
    PlayGame();
    return;
  }
  Release();
  if (FindObjectOfType<ResultManager>()) {
    PlayResult();
  } else if (CustomerRequestUIManager::Singleton) {
    PlayTitle();
  }
}

bool AutoplayBot::TapElement(GameObject& element) {
  double now = Engine::Current().unscaledFrameTime();
  if (now - lastTap_ < kTapCooldownSeconds) return false;
  auto point = ScreenPointOf(element);
  if (!point) return false;
  lastTap_ = now;
  ui::PointerInput::Down(kPointerId, *point);
  ui::PointerInput::Up(kPointerId, *point);
  return true;
}

bool AutoplayBot::CloseAdIfShown() {
  bool adOnScreen = false;
  for (sdk::HouseAdOverlay* overlay : FindObjectsOfType<sdk::HouseAdOverlay>()) {
    if (overlay->kind() == sdk::HouseAdOverlay::Kind::Banner) continue;
    adOnScreen = true;
    Release();
    // A rewarded video is watched to the end, as a player after the reward would.
    if (overlay->kind() == sdk::HouseAdOverlay::Kind::Rewarded && !overlay->finished()) continue;
    ui::Button* close = overlay->closeButton();
    if (close && close->interactable() && close->isActiveAndEnabled()) TapElement(close->gameObject());
  }
  return adOnScreen;
}

void AutoplayBot::PlayTitle() {
  CustomerRequestUIManager* title = CustomerRequestUIManager::Singleton.Get();
  GameObject* play = title ? title->PlayButton() : nullptr;
  if (play && play->activeInHierarchy()) TapElement(*play);
}

void AutoplayBot::CountResultPress() {
  ResultManager* result = FindObjectOfType<ResultManager>();
  if (!result || !result->HasPressedNext() || pressedResult_ == result->Id()) return;
  pressedResult_ = result->Id();
  ++levelsPressed_;
  (ResultState::Value() ? successes_ : failures_) += 1;
}

void AutoplayBot::PlayResult() {
  ResultManager* result = FindObjectOfType<ResultManager>();
  if (result->HasPressedNext()) return;
  ui::Button* next = result->NextButton();
  if (next && next->gameObject().activeInHierarchy() && next->interactable()) TapElement(next->gameObject());
}

Fish* AutoplayBot::ChooseFish() {
  Fish* chosen = nullptr;
  if (options_.strategy == BotStrategy::Aim) {
    auto* selecter = FindObjectOfType<GameTargetFishSelecter>();
    chosen = selecter ? selecter->target() : nullptr;
    return chosen && !chosen->isDied() ? chosen : nullptr;
  }
  // Miss: the nearest living fish that is not the target.
  StickEnd* tip = FindObjectOfType<StickEnd>();
  if (!tip) return nullptr;
  Vector3 q = tip->transform().position();
  float best = std::numeric_limits<float>::max();
  for (Fish* fish : FindObjectsOfType<Fish>()) {
    if (fish->isDied() || fish->IsTarget()) continue;
    float d = (fish->transform().position() - q).sqrMagnitude();
    // Keep the fish already aimed at while it lives, so the arm does not dither between two.
    if (fish->Id() == aimedFish_) d *= 0.25f;
    if (d < best) best = d, chosen = fish;
  }
  return chosen;
}

void AutoplayBot::PlayGame() {
  auto* referee = FindObjectOfType<FishAttackedObserver>();
  if (referee && referee->isDecided()) {
    Release();
    return;
  }
  Vector2 delta;
  if (options_.strategy == BotStrategy::Random) {
    if (std::uniform_real_distribution<float>(0, 1)(random_) < 0.05f || randomHeading_.magnitude() == 0) {
      float angle = std::uniform_real_distribution<float>(0, 2 * Mathf::PI)(random_);
      randomHeading_ = Vector2{std::cos(angle), std::sin(angle)};
    }
    delta = randomHeading_ * 25.0f;
  } else {
    StickEnd* tip = FindObjectOfType<StickEnd>();
    Fish* fish = ChooseFish();
    if (!tip || !fish) {
      Release();
      return;
    }
    aimedFish_ = fish->Id();
    Vector3 q = tip->transform().position();
    Vector3 p = fish->transform().position();
    Vector2 worldDelta{p.x - q.x, p.y - q.y};
    // The arm controller's rate turns the world distance into the pixels that ask for it.
    delta = ClampLength(worldDelta * (kGain / PlayerController::UNITS_PER_PIXEL), kMaxPixelsPerFrame);
  }
  Drag(delta);
}

void AutoplayBot::Drag(Vector2 delta) {
  Vector2 screen = Context::Current().Get<ui::UiSystem>().ScreenSize();
  DragHandler* surface = FindObjectOfType<DragHandler>();
  if (pressing_ && (!surface || !(surface->Id() == surface_))) {
    // A new game scene: the finger of the last one is gone with it.
    pressing_ = false;
    ui::PointerInput::Cancel(kPointerId);
  }
  if (!pressing_) {
    finger_ = screen * 0.5f;
    if (surface) {
      surface_ = surface->Id();
      if (auto p = ScreenPointOf(surface->gameObject())) finger_ = *p;
    }
    ui::PointerInput::Down(kPointerId, finger_);
    pressing_ = true;
  }
  Vector2 next = finger_ + delta;
  if (next.x < kEdgeMargin || next.y < kEdgeMargin || next.x > screen.x - kEdgeMargin ||
      next.y > screen.y - kEdgeMargin) {
    // The finger would leave the screen: lift it and start again from the middle next frame.
    Release();
    return;
  }
  if (delta.magnitude() < 0.01f) return;
  finger_ = next;
  ui::PointerInput::Move(kPointerId, finger_);
}

void AutoplayBot::Release() {
  if (!pressing_) return;
  pressing_ = false;
  ui::PointerInput::Up(kPointerId, finger_);
}

}  // namespace wc
