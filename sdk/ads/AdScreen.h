#pragma once
// Where the house network's ads appear. The network decides what is shown and when; the screen draws it above
// the game and tells the network what the player did through the hooks. The app gives the network the screen it
// runs with (game/ads/house draws with the engine's UI and plays clips with its video player), so this library
// needs neither.
//
// Two places: one full-screen ad (an interstitial or a rewarded video) and one banner at a time.
#include <functional>
#include <string>

#include "sdk/ads/AdInventory.h"

namespace wc::sdk {

class AdScreen {
 public:
  enum class Kind { Interstitial, Rewarded, Banner };
  enum class Place { FullScreen, Banner };
  static constexpr Place PlaceOf(Kind kind) { return kind == Kind::Banner ? Place::Banner : Place::FullScreen; }

  struct Hooks {
    std::function<void()> closed;   // the player closed it (once)
    std::function<void()> ended;    // the rewarded clip played through (once)
    std::function<void()> clicked;  // the call to action or the creative was pressed
  };

  // What to show: `useVideo` picks the game's clip over its picture; the close button of an interstitial starts
  // working after `closeDelaySeconds`.
  struct Ad {
    Kind kind = Kind::Interstitial;
    PromotedGame game;
    bool useVideo = false;
    float closeDelaySeconds = 0;
  };

  virtual ~AdScreen() = default;

  // Puts the ad in its place, which must be free. False, with `error` set, when its creative cannot be shown;
  // nothing is left on screen then.
  virtual bool Show(const Ad& ad, Hooks hooks, std::string& error) = 0;
  // Whether an ad occupies the place: from a successful Show until it is closed or dismissed.
  virtual bool Showing(Place place) const = 0;
  // Takes the place's ad off screen without raising anything.
  virtual void Dismiss(Place place) = 0;
  // The network stops listening (it is going away); the ads on screen stay until their scene goes.
  virtual void Detach() = 0;
  // Pauses or resumes the full-screen ad (its clip and its close delay) while the application is away.
  virtual void SetPaused(bool paused) = 0;
};

}  // namespace wc::sdk
