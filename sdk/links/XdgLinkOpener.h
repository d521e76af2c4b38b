#pragma once
// Opens addresses by starting the desktop's handler (xdg-open) directly with the address as its one argument:
// no shell ever sees it. The handler runs on its own; a reaper thread collects it when it exits.
#include <string>

#include "sdk/links/LinkOpener.h"

namespace wc::links {

class XdgLinkOpener final : public LinkOpener {
 public:
  // `handler` is looked up in PATH unless it holds a '/'.
  explicit XdgLinkOpener(std::string handler = "xdg-open");
  static XdgLinkOpener FromSettings(const Settings& settings);

  bool OpenURL(const std::string& url) override;

 private:
  std::string handler_;
};

}  // namespace wc::links
