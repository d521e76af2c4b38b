/*
 * Turns whichever alternative an ad value holds into text by visiting the variant.
 */
#include "game/ads/AdValue.h"

namespace wc {

std::string AdValueText(const AdValue& value) {
  struct Visitor {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(int i) const { return std::to_string(i); }
    std::string operator()(const sdk::AdError& e) const { return e.ToString(); }
    std::string operator()(const sdk::AdPlacement& p) const { return p.ToString(); }
  };
  // An alternative that no overload accepts fails to compile, so extending AdValue means extending
  // Visitor.
  return std::visit(Visitor{}, value);
}

}  // namespace wc
