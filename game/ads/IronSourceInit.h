#pragma once
// A second start-up of the ad service, with a key of its own and no format list: it switches the client-side
// callbacks on, reports the advertiser identifier and the service version, and validates the integration.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/scene_io/FieldTable.h"

namespace wc {

class IronSourceInit : public Behaviour {
 public:
  // A build setting (WC_IRONSOURCE_INIT_APP_KEY) of the same form as IronSourceManager::APP_KEY. Never logged.
  static const std::string APP_KEY;

  static void Fields(FieldTable<IronSourceInit>&) {}

  void Start() override;
};

}  // namespace wc
