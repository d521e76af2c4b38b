#pragma once
// What the house network puts on screen: a full-screen interstitial or rewarded video on its own canvas above
// every other canvas (its backdrop catches every pointer, so the game below gets no input), or a banner along
// the bottom that lets every pointer through to the game.
//
// An interstitial shows its creative (a picture or a looping clip), the game's name, tagline and store
// address, an install button, and a close button that starts working after a delay and counts it down. A
// rewarded video plays the game's clip once under a countdown; its close button works at once, and closing
// before the end pays nothing. The overlay lives in the persistent scene, so scene loads leave it on screen.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/video/VideoPlayer.h"
#include "sdk/ads/AdInventory.h"

namespace wc::sdk {

class HouseAdOverlay : public Behaviour {
 public:
  enum class Kind { Interstitial, Rewarded, Banner };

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

  struct Hooks {
    std::function<void()> closed;   // the player closed it (once)
    std::function<void()> ended;    // the rewarded clip played through (once)
    std::function<void()> clicked;  // the install button or the creative was pressed
  };

  // Builds the overlay in the persistent scene and wakes it. `useVideo` picks the clip over the picture.
  // Null, with `error` set, when the creative cannot be shown (no running engine, a clip or picture that
  // does not open); nothing is left behind then.
  static HouseAdOverlay* Show(Kind kind, const PromotedGame& game, bool useVideo, float closeDelaySeconds,
                              Hooks hooks, std::string& error);

  Kind kind() const { return kind_; }
  bool closeEnabled() const;
  bool finished() const { return finished_; }
  float secondsLeft() const;
  ui::Button* closeButton() const { return closeButton_.Get(); }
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

  Kind kind_ = Kind::Interstitial;
  Hooks hooks_;
  float closeDelay_ = 0;
  float elapsed_ = 0;
  bool closed_ = false;
  bool finished_ = false;
  bool paused_ = false;
  Ref<ui::Button> closeButton_;
  Ref<ui::Text> closeLabel_;
  Ref<ui::Text> countdown_;
  Ref<VideoPlayer> video_;
  std::uint32_t videoTexture_ = 0;
};

}  // namespace wc::sdk
