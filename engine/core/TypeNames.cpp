/*
 * Maps C++ types to readable names. Registered names win; otherwise the name is demangled and
 * shortened on each call, without being stored.
 */
#include "engine/core/TypeNames.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <unordered_map>

#include "engine/core/Component.h"

namespace wc {
namespace {
std::unordered_map<std::type_index, std::string>& Names() {
  // Built on first use, so names can be set even during static initialisation.
  static std::unordered_map<std::type_index, std::string> names;
  return names;
}
}  // namespace

void TypeNames::Set(std::type_index type, std::string name) { Names()[type] = std::move(name); }

std::string TypeNames::Of(std::type_index type) {
  if (auto it = Names().find(type); it != Names().end()) return it->second;
  int status = 0;
  // __cxa_demangle returns malloc'd memory, hence std::free.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  std::string full = status == 0 && demangled ? demangled.get() : type.name();
  auto angle = full.find('<');
  // Searching back from '<' leaves template arguments whole: "wc::A<wc::B>" gives "A<wc::B>".
  auto colon = full.rfind("::", angle);
  return colon == std::string::npos ? full : full.substr(colon + 2);
}

std::string Component::TypeName() const { return TypeNames::Of(typeid(*this)); }

}  // namespace wc
