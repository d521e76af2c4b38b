#pragma once
// The house network's screen on this engine: each ad an overlay (HouseAdOverlay) on a canvas of its own in the
// persistent scene, one full-screen ad and one banner at a time. The app makes one and hands it to the network.
#include <string>

#include "engine/core/Object.h"
#include "game/ads/house/HouseAdOverlay.h"
#include "sdk/ads/AdScreen.h"

namespace wc {

class HouseAdScreen final : public sdk::AdScreen {
 public:
  bool Show(const Ad& ad, Hooks hooks, std::string& error) override;
  bool Showing(Place place) const override;
  void Dismiss(Place place) override;
  void Detach() override;
  void SetPaused(bool paused) override;

  // The ad in the place until it is closed or dismissed, or null (the bot and tests look at it).
  HouseAdOverlay* FullScreen() const { return Open(fullScreen_); }
  HouseAdOverlay* Banner() const { return Open(banner_); }

 private:
  static HouseAdOverlay* Open(const Ref<HouseAdOverlay>& ref);
  Ref<HouseAdOverlay>& In(Place place) { return place == Place::Banner ? banner_ : fullScreen_; }

  Ref<HouseAdOverlay> fullScreen_;
  Ref<HouseAdOverlay> banner_;
};

}  // namespace wc
