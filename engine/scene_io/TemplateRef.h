#pragma once
// A template (assets/templates/<name>.json) named by a scene field; instantiate it with Instantiate().
#include <string>

namespace wc {

struct TemplateRef {
  std::string name;
  explicit operator bool() const { return !name.empty(); }
  bool operator==(const TemplateRef&) const = default;
};

}  // namespace wc
