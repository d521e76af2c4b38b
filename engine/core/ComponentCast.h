#pragma once
// dynamic_cast for components, with each answer remembered per concrete class. A dynamic_cast that fails
// compares type names (a strcmp per class) all the way up the hierarchy, and the frame loop, the UI and the
// lookups by type ask the same few questions of the same few classes every frame: after the first time, an
// answer is one hash probe on the object's type_info and an offset.
#include <cstddef>
#include <typeinfo>
#include <unordered_map>

namespace wc {

template <class T, class From>
T* ComponentCast(From* from) {
  if (!from) return nullptr;
  // A class's base subobjects sit at fixed offsets inside it, so one offset per concrete class serves every
  // object of it. type_info pointers that differ for one class (a class seen from two libraries) only cost a
  // second entry.
  static constexpr std::ptrdiff_t kNot = PTRDIFF_MIN;
  thread_local std::unordered_map<const std::type_info*, std::ptrdiff_t> known;
  const std::type_info* type = &typeid(*from);
  auto* bytes = reinterpret_cast<const char*>(from);
  auto it = known.find(type);
  if (it == known.end()) {
    T* cast = dynamic_cast<T*>(from);
    it = known.emplace(type, cast ? reinterpret_cast<const char*>(cast) - bytes : kNot).first;
  }
  if (it->second == kNot) return nullptr;
  return reinterpret_cast<T*>(const_cast<char*>(bytes + it->second));
}

}  // namespace wc
