#pragma once
#include <string>

namespace wc {

// The texts of one scheduled notification.
struct NotificationContent {
  std::string Title;
  std::string Body;
};

}  // namespace wc
