#include "sdk/notifications/LibnotifyNotifier.h"

#include "engine/core/PluginLibrary.h"
#include "sdk/notifications/LibnotifyModule.h"

namespace wc::notifications {
namespace {

struct NotifierFactory {
  CreateLibnotifyNotifierFn create = nullptr;
  std::string error;
};

const NotifierFactory& LoadFactory() {
  static const NotifierFactory factory = [] {
    NotifierFactory f;
    f.create = PluginLibrary::LoadFunction<CreateLibnotifyNotifierFn>(kLibnotifyModule, kCreateLibnotifyNotifierSymbol,
                                                                      f.error);
    return f;
  }();
  return factory;
}

// Stands in when libnotify cannot be loaded: every notification fails with the reason, which the service
// reports once, as it does for a desktop without a notification service.
class UnavailableNotifier final : public DesktopNotifier {
 public:
  explicit UnavailableNotifier(std::string reason) : reason_(std::move(reason)) {}
  void SetEvents(Events) override {}
  ShowResult Show(int, const DesktopContent&) override { return reason_; }
  void Close(int, std::optional<std::uint32_t>) override {}
  bool WantsPump() const override { return false; }
  void Pump() override {}

 private:
  std::string reason_;
};

}  // namespace

std::unique_ptr<DesktopNotifier> CreateLibnotifyNotifier(const std::string& appName) {
  const NotifierFactory& factory = LoadFactory();
  if (!factory.create) return std::make_unique<UnavailableNotifier>("no desktop notifier: " + factory.error);
  return std::unique_ptr<DesktopNotifier>(factory.create(appName.c_str()));
}

}  // namespace wc::notifications
