#pragma once
// Opens addresses in a new browser tab, with no handle back to the game's page (noopener). Browsers let a
// page open a tab only shortly after the player touched it, which is when the game's links are followed.
#include <string>

#include "sdk/links/LinkOpener.h"

namespace wc::links {

class BrowserLinkOpener final : public LinkOpener {
 public:
  bool OpenURL(const std::string& url) override;
};

}  // namespace wc::links
