/*
 * Reads the three-part ad unit record from a scene field, reporting a wrong shape or type as a
 * FieldError.
 */
#include "game/ads/AdUnits.h"

namespace wc {
namespace {

std::optional<std::string> ReadIdentifier(const FieldReader& r) {
  if (r.IsNull()) return std::nullopt;
  if (!r.IsString()) throw FieldError("an ad unit identifier is a text or null");
  return r.ReadString();
}

}  // namespace

void FieldCodec<AdUnits>::Read(const FieldReader& r, AdUnits& out) {
  if (!r.IsArray() || r.ArraySize() != 3)
    throw FieldError("ad units are [interstitial, [rewarded, ...], banner], each identifier a text or null");
  // Filled aside and moved out last, so a throw leaves the caller's record untouched.
  AdUnits units;
  units._interstitial = ReadIdentifier(*r.Element(0));
  auto rewards = r.Element(1);
  if (!rewards->IsNull()) {
    if (!rewards->IsArray()) throw FieldError("the rewarded identifiers are a list");
    for (std::size_t i = 0; i < rewards->ArraySize(); ++i) {
      try {
        // Null entries are kept so that later slots hold their index: in ["a", null, "b"], "b"
        // stays slot 2.
        units._rewards.push_back(ReadIdentifier(*rewards->Element(i)));
      } catch (const FieldError& e) {
        throw FieldError("rewarded identifier " + std::to_string(i) + ": " + e.what());
      }
    }
  }
  units._banner = ReadIdentifier(*r.Element(2));
  out = std::move(units);
}

}  // namespace wc
