/*
 * Remembers the overlay last shown in each place and passes the network's calls on to it, counting
 * a closed overlay as gone even while it is still drawn.
 */
#include "game/ads/house/HouseAdScreen.h"

#include <utility>

#include "engine/video/VideoDecoder.h"

namespace wc {

HouseAdOverlay* HouseAdScreen::Open(const Ref<HouseAdOverlay>& ref) {
  HouseAdOverlay* overlay = ref.Get();
  return overlay && !overlay->closed() ? overlay : nullptr;
}

bool HouseAdScreen::Show(const Ad& ad, Hooks hooks, std::string& error) {
  HouseAdOverlay* overlay = HouseAdOverlay::Show(ad, std::move(hooks), error);
  if (!overlay) return false;
  // Reached only on success, so a failed show leaves the place's earlier reference as it was.
  In(PlaceOf(ad.kind)) = Ref<HouseAdOverlay>(overlay);
  return true;
}

bool HouseAdScreen::Showing(Place place) const {
  return (place == Place::Banner ? Banner() : FullScreen()) != nullptr;
}

void HouseAdScreen::Dismiss(Place place) {
  // An overlay already closed is skipped, so its own way out is not cut short.
  if (HouseAdOverlay* overlay = Open(In(place))) overlay->Dismiss();
  In(place).Reset();
}

void HouseAdScreen::Detach() {
  // Every overlay still alive, open or on its way out, forgets the network's hooks.
  if (HouseAdOverlay* overlay = fullScreen_.Get()) overlay->Detach();
  if (HouseAdOverlay* overlay = banner_.Get()) overlay->Detach();
}

void HouseAdScreen::SetPaused(bool paused) {
  // A banner is never paused.
  if (HouseAdOverlay* overlay = FullScreen()) overlay->SetPaused(paused);
}

}  // namespace wc
