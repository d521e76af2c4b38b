#pragma once
// Opening a web address with the desktop's handler. Only http and https addresses are opened; anything else
// is refused with a warning. The game reaches the opener in use through Context::Current().Get<links::LinkOpener>().
#include <string>
#include <string_view>

#include "engine/core/Context.h"

namespace wc {
class Settings;
}

namespace wc::links {

class AbsentLinkOpener;

class LinkOpener {
 public:
  // Until an opener is installed, a stand-in that checks the address and logs that no handler is set up.
  using CreatedOnFirstUse = AbsentLinkOpener;
  virtual ~LinkOpener() = default;
  // True when the address was handed to the handler.
  virtual bool OpenURL(const std::string& url) = 0;
};

// Why `url` must not be opened, or empty when it may: an http or https address with a host, no control
// characters and of sensible length.
std::string RefusalReason(std::string_view url);
// Logs the refusal warning when `url` must not be opened; true when it may.
bool CheckOpenable(std::string_view url);

class AbsentLinkOpener final : public LinkOpener {
 public:
  bool OpenURL(const std::string& url) override;
};

}  // namespace wc::links

namespace wc {
// "links.handler" (text): the program that opens web addresses, "xdg-open" unless set.
void DefineLinkSettings(Settings& settings);
}  // namespace wc
