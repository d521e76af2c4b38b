#pragma once
// The desktop's notification service as the worker thread sees it. Every call may block (a daemon that does
// not answer holds a call for tens of seconds), so only NotifierWorker calls it, on its own thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace wc::notifications {

enum class Urgency { Low, Normal, Critical };

struct DesktopContent {
  std::string title;
  std::string body;
  std::string iconPath;   // file path, or empty
  std::string imagePath;  // file path, or empty
  Urgency urgency = Urgency::Normal;
};

class DesktopNotifier {
 public:
  struct Events {
    std::function<void(int id)> opened;     // the player chose "Open" or clicked the notification
    std::function<void(int id)> dismissed;  // the player closed it
  };
  // The desktop's identifier of a shown notification, or why it could not be shown.
  using ShowResult = std::variant<std::uint32_t, std::string>;

  virtual ~DesktopNotifier() = default;
  virtual void SetEvents(Events events) = 0;
  virtual ShowResult Show(int id, const DesktopContent& content) = 0;
  // Closes notification `id` of this run, or `desktopId` of an earlier run.
  virtual void Close(int id, std::optional<std::uint32_t> desktopId) = 0;
  // Whether notifications are up that may still report events; Pump() then needs calling now and then.
  virtual bool WantsPump() const = 0;
  virtual void Pump() = 0;
};

}  // namespace wc::notifications
