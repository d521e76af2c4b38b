#pragma once
// The file in the data folder that keeps channels and notifications across runs ("notifications.json").
// A file that cannot be read as one is moved aside with a warning and the schedule starts empty; single bad
// entries are skipped with a warning.
#include <filesystem>

#include "sdk/notifications/NotificationSchedule.h"

namespace wc::notifications {

class NotificationStore {
 public:
  static constexpr const char* kFileName = "notifications.json";
  // Larger files are not ours to read: eight notifications take a few kilobytes.
  static constexpr std::uintmax_t kMaxFileBytes = 4u << 20;

  explicit NotificationStore(std::filesystem::path dataDir);

  const std::filesystem::path& path() const { return path_; }
  // Fills `schedule` from the file; a missing file is an empty schedule.
  void Load(NotificationSchedule& schedule) const;
  // Replaces the file (write beside it, then rename). False, with a warning, when it cannot be written.
  bool Save(const NotificationSchedule& schedule) const;

 private:
  std::filesystem::path path_;
};

}  // namespace wc::notifications
