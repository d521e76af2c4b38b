#pragma once
// One platform's ad unit identifiers: the interstitial, the rewarded slots (a slot's index is its position in
// the list) and the banner. A format counts as configured when its identifier is present and not empty.
//
// In a scene file: [interstitial, [reward, ...], banner], each identifier a text or null, e.g.
//   "androidAdUnits": ["DefaultInterstitial", ["DefaultRewardedVideo"], null]
#include <optional>
#include <string>
#include <vector>

#include "engine/scene_io/FieldCodec.h"

namespace wc {

class AdUnits {
 public:
  AdUnits() = default;
  AdUnits(std::optional<std::string> interstitial, std::optional<std::vector<std::optional<std::string>>> rewards,
          std::optional<std::string> banner)
      : _interstitial(std::move(interstitial)),
        _rewards(rewards ? std::move(*rewards) : std::vector<std::optional<std::string>>{}),
        _banner(std::move(banner)) {}

  const std::optional<std::string>& Interstitial() const { return _interstitial; }
  const std::vector<std::optional<std::string>>& Rewards() const { return _rewards; }
  const std::optional<std::string>& Banner() const { return _banner; }

  bool HasInterstitial() const { return _interstitial && !_interstitial->empty(); }
  bool HasBanner() const { return _banner && !_banner->empty(); }
  // Spelled as the game has always spelled it. Negative indexes are never configured.
  bool HasRewared(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= _rewards.size()) return false;
    const auto& entry = _rewards[static_cast<std::size_t>(index)];
    return entry && !entry->empty();
  }
  std::optional<std::string> Rewarded(int index) const {
    if (!HasRewared(index)) return std::nullopt;
    return _rewards[static_cast<std::size_t>(index)];
  }

 private:
  friend struct FieldCodec<AdUnits>;
  std::optional<std::string> _interstitial;
  std::vector<std::optional<std::string>> _rewards;
  std::optional<std::string> _banner;
};

template <>
struct FieldCodec<AdUnits> {
  static void Read(const FieldReader& r, AdUnits& out);
};

}  // namespace wc
