#include "app/ServiceHost.h"

#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/ClockHold.h"
#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/core/Registration.h"
#include "engine/core/Settings.h"
#include "game/ads/house/HouseAdScreen.h"
#include "game/foundation/PersistedValues.h"
#include "sdk/ads/HouseAdService.h"
#include "sdk/analytics/OutboxAnalyticsService.h"
#include "sdk/attribution/OutboxAttributionService.h"
#include "sdk/haptics/SdlRumbleHaptics.h"
#ifdef __EMSCRIPTEN__
#include "sdk/haptics/web/VibrateHaptics.h"
#include "sdk/links/web/BrowserLinkOpener.h"
#else
#include "sdk/links/XdgLinkOpener.h"
#endif
#include "sdk/notifications/NotificationSettings.h"
#include "sdk/remote_config/HttpRemoteConfigService.h"

namespace wc::app {

struct ServiceHost::Parts {
  std::shared_ptr<ClockHold> clockHold;
  std::shared_ptr<sdk::HouseAdService> ads;
  std::unique_ptr<notifications::DesktopNotificationService> notifications;
  std::unique_ptr<links::LinkOpener> links;
  std::unique_ptr<haptics::HapticsService> haptics;
  // The services' places in the engine's frame, from Attach to Detach.
  std::vector<Registration> modules;
};


ServiceHost::ServiceHost(const Settings& settings, const std::filesystem::path& dataDir, bool headless) try
    : parts_(std::make_unique<Parts>()) {
  // A headless run replays exactly, whatever the network's timing.
  if (headless) parts_->clockHold = std::make_shared<ClockHold>();
  Context::Current().Install<sdk::RemoteConfigService>(sdk::CreateRealRemoteConfigService(settings, dataDir, parts_->clockHold));
  Context::Current().Install<sdk::AnalyticsService>(sdk::CreateRealAnalyticsService(settings, dataDir));
  Context::Current().Install<sdk::AttributionService>(sdk::CreateRealAttributionService(settings, dataDir));
  // The house network's ads are drawn by the engine's UI; their clips play through engine/video, which the web
  // build backs with the browser's own decoder.
  parts_->ads = sdk::CreateHouseAdService(settings, std::make_shared<HouseAdScreen>());
  Context::Current().Install<sdk::AdService>(parts_->ads);

  parts_->notifications = notifications::CreateDesktopNotificationService(settings, dataDir);
  Context::Current().Install<notifications::NotificationService>(parts_->notifications.get());
#ifdef __EMSCRIPTEN__
  parts_->links = std::make_unique<links::BrowserLinkOpener>();
  parts_->haptics = haptics::CreateBrowserHaptics(settings);
#else
  parts_->links = links::XdgLinkOpener::FromSettings(settings);
  parts_->haptics = haptics::CreateHaptics(settings, headless);
#endif
  Context::Current().Install<links::LinkOpener>(parts_->links.get());
  Context::Current().Install<haptics::HapticsService>(parts_->haptics.get());
} catch (...) {
  // Half made (the exception goes on to the caller): nothing may stay installed that is about to go.
  WithdrawBorrowedServices();
  WithdrawSharedServices();
}

void ServiceHost::StartSound(bool headless) {
  // A sound server can be slow to answer; the game starts meanwhile, its first sounds silent.
  if (headless) {
    Context::Current().Get<AudioSystem>().Start(true);
  } else {
    Context::Current().Get<AudioSystem>().StartInBackground();
  }
  Context::Current().Get<AudioSystem>().SetMuted(!SoundActive::Value());
}

ServiceHost::~ServiceHost() {
  // An upload under way may already have reached its endpoint: a short wait for its answer keeps that batch
  // from being posted again by the next run. Both outboxes share one grace period (their uploads run side by
  // side); what is still under way after it is cancelled when the outboxes go.
  constexpr std::chrono::seconds kUploadGrace{1};
  const auto graceEnd = std::chrono::steady_clock::now() + kUploadGrace;
  auto graceLeft = [&] {
    return std::max(std::chrono::milliseconds(0), std::chrono::duration_cast<std::chrono::milliseconds>(
                                                      graceEnd - std::chrono::steady_clock::now()));
  };
  if (auto analytics = Context::Current().FindShared<sdk::AnalyticsService>()) analytics->FinishUploads(graceLeft());
  if (auto attribution = Context::Current().FindShared<sdk::AttributionService>()) attribution->FinishUploads(graceLeft());
  Context::Current().Get<AudioSystem>().Shutdown();
  WithdrawBorrowedServices();
  // The notification service waits briefly for a desktop that does not answer, then lets it go.
  parts_.reset();
  WithdrawSharedServices();
}

void ServiceHost::WithdrawBorrowedServices() {
  Context::Current().Remove<haptics::HapticsService>();
  Context::Current().Remove<links::LinkOpener>();
  Context::Current().Remove<notifications::NotificationService>();
}

void ServiceHost::WithdrawSharedServices() {
  Context::Current().Remove<sdk::AdService>();
  Context::Current().Remove<sdk::AttributionService>();
  Context::Current().Remove<sdk::AnalyticsService>();
  Context::Current().Remove<sdk::RemoteConfigService>();
}

void ServiceHost::Attach(Engine& engine) {
  parts_->modules.push_back(engine.AddModule(ModulePhase::Services, *parts_->notifications));
  parts_->modules.push_back(engine.AddModule(ModulePhase::Services, *parts_->ads));
}

void ServiceHost::Detach(Engine& /*engine*/) {
  while (!parts_->modules.empty()) parts_->modules.pop_back();
}

const std::shared_ptr<ClockHold>& ServiceHost::clockHold() const { return parts_->clockHold; }

void ServiceHost::SetBringToFront(std::function<void()> bringToFront) {
  parts_->notifications->SetBringToFront(std::move(bringToFront));
}

}  // namespace wc::app
