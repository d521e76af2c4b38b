#pragma once
// The loosely typed values ad event listeners receive: a detail (nothing, a text, or the service's error or
// placement record) and an argument (nothing, or the rewarded slot index).
#include <functional>
#include <string>
#include <variant>

#include "sdk/ads/AdService.h"

namespace wc {

using AdValue = std::variant<std::monostate, std::string, int, sdk::AdError, sdk::AdPlacement>;

// The text form of a value: "" for nothing, the text itself, the decimal index, the record's own text.
std::string AdValueText(const AdValue& value);

using AdEventListener = std::function<void(const AdValue& detail, const AdValue& argument)>;
using AdAction = std::function<void()>;

// What adding a listener returns: withdraws that one subscription. Empty (and harmless) when nothing was
// subscribed. Dropping it without calling Unsubscribe leaves the listener subscribed.
class AdSubscription {
 public:
  AdSubscription() = default;
  explicit AdSubscription(std::function<void()> remove) : remove_(std::move(remove)) {}
  void Unsubscribe() {
    if (auto remove = std::exchange(remove_, nullptr)) remove();
  }
  bool IsSubscribed() const { return static_cast<bool>(remove_); }

 private:
  std::function<void()> remove_;
};

}  // namespace wc
