#pragma once
// Registered names of component classes, for scene files and messages.
#include <string>
#include <typeindex>

namespace wc {

class TypeNames {
 public:
  static void Set(std::type_index type, std::string name);
  // The registered name, or the demangled class name without namespaces.
  static std::string Of(std::type_index type);
};

}  // namespace wc
