#pragma once
// The real outside-service stand-ins of a run (remote configuration, analytics, attribution, ads, notifications,
// links, haptics, sound): made before the engine, handed to the game through the services' locators, and
// withdrawn after the engine has gone, so no behaviour outlives the service it calls. Made on any thread (the
// app makes it while the display opens); used on the main thread.
#include <filesystem>
#include <functional>
#include <memory>

namespace wc {
class ClockHold;
class Engine;
class Settings;
}  // namespace wc

namespace wc::app {

class ServiceHost {
 public:
  ServiceHost(const Settings& settings, const std::filesystem::path& dataDir, bool headless);
  ~ServiceHost();
  ServiceHost(const ServiceHost&) = delete;
  ServiceHost& operator=(const ServiceHost&) = delete;

  // Opens the sound device (on a thread of its own unless headless), on the main thread once the display is
  // open: the two would otherwise wait for each other inside SDL and the dynamic loader.
  void StartSound(bool headless);
  // Adds the services that take part in the frame; Detach before the engine goes.
  void Attach(Engine& engine);
  void Detach(Engine& engine);
  // What a notification's "Open" action does to bring the game forward (the window raises itself).
  void SetBringToFront(std::function<void()> bringToFront);
  // Headless runs: held while an answer the game waits for is on its way; null otherwise.
  const std::shared_ptr<ClockHold>& clockHold() const;

  // Takes every service a host installs out of the running context: the borrowed ones (haptics, links,
  // notifications: their owners must outlive them there) and the shared sdk services. Test worlds that install
  // their own set use the same list.
  static void WithdrawBorrowedServices();
  static void WithdrawSharedServices();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace wc::app
