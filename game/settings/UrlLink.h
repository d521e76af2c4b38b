#pragma once
// A button behaviour that opens a scene-configured web address and then tells its subscribers it was tapped.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/scene_io/FieldTable.h"

namespace wc {

class UrlLink : public Behaviour {
 public:
  static void Fields(FieldTable<UrlLink>& t) { t.Field("_url", &UrlLink::_url); }

  std::string _url;
  // Raised after every tap, once the address has been handed over (or refused, which the opener logs).
  Event<> OnClickLink;

  // Called by the link's button.
  void OnClick();
};

}  // namespace wc
