#pragma once
// Opens addresses by starting the desktop's handler (xdg-open) directly with the address as its one argument:
// no shell ever sees it. The handler runs on its own; the opener's work queue looks now and then whether it has
// ended and collects it, so no zombie is left while the game runs.
#include <memory>
#include <string>

#include "engine/core/WorkQueue.h"
#include "sdk/links/LinkOpener.h"

namespace wc::links {

class XdgLinkOpener final : public LinkOpener {
 public:
  // `handler` is looked up in PATH unless it holds a '/'.
  explicit XdgLinkOpener(std::string handler = "xdg-open");
  static std::unique_ptr<XdgLinkOpener> FromSettings(const Settings& settings);

  bool OpenURL(const std::string& url) override;

 private:
  std::string handler_;
  WorkQueue reaper_{"link handler"};
};

}  // namespace wc::links
