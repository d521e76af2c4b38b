#pragma once
// What the house network puts on screen: a full-screen interstitial or rewarded video on its own canvas above
// every other canvas (its opaque backdrop hides the game and catches every pointer), or a banner along the
// bottom that lets every pointer through to the game.
//
// A full-screen ad keeps a bar along the top to itself (the "Ad" badge, a rewarded video's countdown, the close
// button) and fits its creative (a picture or a looping clip) below it, whole and never under the bar; the
// game's name, tagline and install button sit under the creative on a portrait screen and beside it on a
// landscape one, rearranged whenever the window changes shape. An interstitial's close button starts working
// after a delay and counts it down; a rewarded video plays the game's clip once under a countdown, its close
// button works at once, and closing before the end pays nothing. The overlay lives in the persistent scene,
// so scene loads leave it on screen.
#include <cstdint>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/video/VideoPlayer.h"
#include "sdk/ads/AdScreen.h"

namespace wc {

class HouseAdOverlay : public Behaviour {
 public:
  using Kind = sdk::AdScreen::Kind;

  // Names the bot and tests look for.
  static constexpr const char* kCloseButtonName = "AdCloseButton";
  static constexpr const char* kInstallButtonName = "AdInstallButton";
  // Above every canvas the game's scenes use.
  static constexpr int kFullScreenSortingOrder = 32000;
  static constexpr int kBannerSortingOrder = 31000;
  // Canvas units of the layout (a portrait phone).
  static constexpr float kReferenceWidth = 1080;
  static constexpr float kReferenceHeight = 1920;
  static constexpr float kBannerHeight = 150;
  // The top bar a full-screen ad keeps free of its creative.
  static constexpr float kTopBarHeight = 190;

  // Builds the overlay in the persistent scene and wakes it. Null, with `error` set, when the creative cannot
  // be shown (no running engine, a clip or picture that does not open); nothing is left behind then.
  static HouseAdOverlay* Show(const sdk::AdScreen::Ad& ad, sdk::AdScreen::Hooks hooks, std::string& error);

  Kind kind() const { return kind_; }
  bool closeEnabled() const;
  // Closed or dismissed: it no longer counts as on screen, though it may still be drawn for a moment.
  bool closed() const { return closed_; }
  bool finished() const { return finished_; }
  float secondsLeft() const;
  ui::Button* closeButton() const { return closeButton_.Get(); }
  ui::Button* installButton() const { return installButton_.Get(); }
  VideoPlayer* video() const { return video_.Get(); }

  // Closes as the close button does (when it works); the bot and tests press the button instead.
  void Close();
  // Takes the overlay off screen without raising anything (the service is going away).
  void Dismiss();
  // The service stops listening (it is being destroyed); the overlay stays until its scene goes.
  void Detach() { hooks_ = {}; }
  void SetPaused(bool paused);

  void Update() override;
  void OnDestroy() override;

 private:
  void Refresh();
  void OnVideoEnd();
  // Places the creative and the game's card for the canvas's current size, when it has changed.
  void Arrange();
  Vector2 CanvasSize();

  Kind kind_ = Kind::Interstitial;
  sdk::AdScreen::Hooks hooks_;
  float closeDelay_ = 0;
  float elapsed_ = 0;
  bool closed_ = false;
  // Closed, and kept drawn until the scene load the close asked for has replaced the scene.
  bool leaving_ = false;
  bool finished_ = false;
  bool paused_ = false;
  float creativeAspect_ = 1;  // width over height
  Vector2 arrangedFor_{0, 0};
  Ref<ui::Button> closeButton_;
  Ref<ui::Button> installButton_;
  Ref<ui::Text> closeLabel_;
  Ref<ui::Text> countdown_;
  Ref<GameObject> creative_;
  Ref<GameObject> card_;
  Ref<VideoPlayer> video_;
  std::uint32_t videoTexture_ = 0;
};

}  // namespace wc
