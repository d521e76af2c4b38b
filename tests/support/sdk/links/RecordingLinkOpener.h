#pragma once
// A link opener for tests: checks addresses as the real one does and records those it would have opened.
#include <string>
#include <vector>

#include "sdk/links/LinkOpener.h"

namespace wc::links {

class RecordingLinkOpener final : public LinkOpener {
 public:
  bool OpenURL(const std::string& url) override {
    attempted.push_back(url);
    if (!CheckOpenable(url)) return false;
    opened.push_back(url);
    return true;
  }
  std::vector<std::string> opened;     // handed to the handler
  std::vector<std::string> attempted;  // everything asked for, refused ones too
};

}  // namespace wc::links
