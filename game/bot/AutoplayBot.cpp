#include "game/bot/AutoplayBot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerInput.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/ads/house/HouseAdOverlay.h"
#include "game/flow/CustomerRequestUIManager.h"
#include "game/foundation/PersistedValues.h"
#include "game/gameplay/DragHandler.h"
#include "game/gameplay/Fish.h"
#include "game/gameplay/FishAttackedObserver.h"
#include "game/gameplay/GameTargetFishSelecter.h"
#include "engine/render/Camera.h"
#include "game/gameplay/PlayerController.h"
#include "game/gameplay/StageArea.h"
#include "game/gameplay/StickEnd.h"
#include "game/result/ResultManager.h"
#include "game/result/ResultPresent.h"
#include "game/settings/CoinRewardManager.h"
#include "game/settings/SettingsPanel.h"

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

// The part of the screen's width at either side that the stick's tip cannot reach (the screen's edges stop
// it), and how far above the swimming area the tip waits for a fish that is out there.
constexpr float kOutOfReachFraction = 0.12f;
constexpr float kWaitAboveStage = 0.45f;

// Where to steer the tip for a fish at `fish`: the fish itself while the tip can reach it; otherwise above the
// water, on the side the fish will come in from, so that the tip parked at the edge strikes no other fish
// swimming in under it.
Vector3 AimPoint(Vector3 fish, Vector3 tip) {
  Camera* camera = Camera::main();
  StageArea* stage = StageArea::Singleton.Get();
  if (!camera || !stage || !stage->HasBounds()) return fish;
  const float width = camera->ScreenSize().x;
  const float margin = width * kOutOfReachFraction;
  const Vector3 onScreen = camera->WorldToScreenPoint(fish);
  if (onScreen.z > 0 && onScreen.x >= margin && onScreen.x <= width - margin) return fish;
  const float depth = camera->WorldToScreenPoint(tip).z;
  const float edgeX = onScreen.x < margin ? margin : width - margin;
  const Vector3 edge = camera->ScreenToWorldPoint({edgeX, 0, depth});
  return {edge.x, stage->Top() + kWaitAboveStage, fish.z};
}

// World units in the x-y plane that the missing bot's way to a fish keeps from the target: about a fish's
// length plus the tip's reach.
constexpr float kMissClearance = 1.0f;

// Whether the segment from `a` to `b` passes within `clearance` of `point` (x and y only).
bool PathPassesNear(Vector2 a, Vector2 b, Vector3 point, float clearance) {
  const Vector2 p{point.x, point.y};
  const Vector2 ab = b - a;
  const float len2 = ab.x * ab.x + ab.y * ab.y;
  float t = len2 > 1e-8f ? ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2 : 0.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  const Vector2 nearest{a.x + ab.x * t, a.y + ab.y * t};
  return (p - nearest).magnitude() < clearance;
}

}  // namespace

std::optional<BotStrategy> ParseBotStrategy(std::string_view name) {
  if (name == "aim") return BotStrategy::Aim;
  if (name == "random") return BotStrategy::Random;
  if (name == "miss") return BotStrategy::Miss;
  if (name == "follow") return BotStrategy::Follow;
  return std::nullopt;
}

std::string_view BotStrategyName(BotStrategy strategy) {
  switch (strategy) {
    case BotStrategy::Aim: return "aim";
    case BotStrategy::Random: return "random";
    case BotStrategy::Miss: return "miss";
    case BotStrategy::Follow: return "follow";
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
  s.gameTime = Context::HasInCurrent<Engine>() ? Context::Current().Get<Engine>().unscaledFrameTime() : 0;
  s.wallTime = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
  return s;
}

void AutoplayBot::PollEvents() {
  if (!Context::HasInCurrent<Engine>()) return;
  if (!started_) StartRun();
  if (done_) return;
  const std::string& scene = SceneManager::GetActiveScene().name();

  if (levelsPressed_ >= options_.levels && scene == "TitleScene") {
    done_ = true;
    Release();
    Log::Debug("Autoplay: done; " + Summary().ToJson());
    if (options_.quitWhenDone) Context::Current().Get<Engine>().RequestQuit();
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
  double now = Context::Current().Get<Engine>().unscaledFrameTime();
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
  for (HouseAdOverlay* overlay : FindObjectsOfType<HouseAdOverlay>()) {
    // A closed ad may stay drawn until the next scene is in; it is no longer the player's to close.
    if (overlay->kind() == HouseAdOverlay::Kind::Banner || overlay->closed()) continue;
    adOnScreen = true;
    Release();
    // A rewarded video is watched to the end, as a player after the reward would.
    if (overlay->kind() == HouseAdOverlay::Kind::Rewarded && !overlay->finished()) continue;
    ui::Button* close = overlay->closeButton();
    if (close && close->interactable() && close->isActiveAndEnabled()) TapElement(close->gameObject());
  }
  return adOnScreen;
}

bool AutoplayBot::FollowOnTitle() {
  if (options_.strategy != BotStrategy::Follow) return false;
  auto* reward = FindObjectOfType<CoinRewardManager>();
  SettingsPanel* panel = reward ? reward->_settingsPanel.Get() : nullptr;
  if (!panel) return false;
  const bool open = panel->gameObject().activeInHierarchy();
  Scene& scene = SceneManager::GetActiveScene();
  if (!InstagramFollowButtonTapped::Value()) {
    if (!open) {
      if (GameObject* gear = scene.Find("SettingsButton"); gear && gear->activeInHierarchy()) TapElement(*gear);
      return true;
    }
    if (UrlLink* link = panel->InstagramLink(); link && link->gameObject().activeInHierarchy()) {
      TapElement(link->gameObject());
      return true;
    }
    return false;
  }
  if (!open) return false;
  Transform* close = panel->transform().Find("Window/CloseButton");
  if (close && close->gameObject().activeInHierarchy()) TapElement(close->gameObject());
  return true;
}

void AutoplayBot::PlayTitle() {
  if (FollowOnTitle()) return;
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
  if (ResultPresent* present = FindObjectOfType<ResultPresent>()) {
    using State = ResultPresent::State;
    if (present->state() == State::Waiting || present->state() == State::Watching) return;
    if (!(tappedGift_ == present->Id())) {
      tappedGift_ = present->Id();
      giftTaps_ = 0;
    }
    // A tap may land while the buttons still move in, so a few go unheard; ten do not.
    constexpr int kGiftTapsBeforeMovingOn = 10;
    if (present->state() == State::Offered && giftTaps_ < kGiftTapsBeforeMovingOn) {
      ui::Button* doubled = present->DoubleButton();
      ui::Button* choice = options_.takeDoubledPresent && doubled && doubled->gameObject().activeInHierarchy()
                               ? doubled
                               : present->GiftButton();
      if (choice && choice->gameObject().activeInHierarchy() && choice->interactable() &&
          TapElement(choice->gameObject())) {
        ++giftTaps_;
      }
      return;
    }
  }
  ui::Button* next = result->NextButton();
  if (next && next->gameObject().activeInHierarchy() && next->interactable()) TapElement(next->gameObject());
}

Fish* AutoplayBot::ChooseFish() {
  Fish* chosen = nullptr;
  if (options_.strategy == BotStrategy::Aim || options_.strategy == BotStrategy::Follow) {
    auto* selecter = FindObjectOfType<GameTargetFishSelecter>();
    chosen = selecter ? selecter->target() : nullptr;
    return chosen && !chosen->isDied() ? chosen : nullptr;
  }
  // Miss: the nearest living fish that is not the target, preferring a way to it that keeps clear of the
  // target, so that the tip does not strike the target on the way.
  StickEnd* tip = FindObjectOfType<StickEnd>();
  if (!tip) return nullptr;
  Vector3 q = tip->transform().position();
  const Fish* target = nullptr;
  for (Fish* fish : FindObjectsOfType<Fish>())
    if (fish->IsTarget() && !fish->isDied()) target = fish;
  float best = std::numeric_limits<float>::max();
  for (Fish* fish : FindObjectsOfType<Fish>()) {
    if (fish->isDied() || fish->IsTarget()) continue;
    Vector3 p = fish->transform().position();
    float d = (p - q).sqrMagnitude();
    // Keep the fish already aimed at while it lives, so the arm does not dither between two.
    if (fish->Id() == aimedFish_) d *= 0.25f;
    if (target && PathPassesNear({q.x, q.y}, {p.x, p.y}, target->transform().position(), kMissClearance)) d *= 16.0f;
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
    Vector3 p = options_.strategy == BotStrategy::Miss ? fish->transform().position()
                                                        : AimPoint(fish->transform().position(), q);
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
