#pragma once
// dynamic_cast for components, with each answer remembered per concrete class. A dynamic_cast that fails
// compares type names (a strcmp per class) all the way up the hierarchy, and the frame loop, the UI and the
// lookups by type ask the same few questions of the same few classes every frame: after the first time, an
// answer is a probe or two in a small table keyed by the object's type_info, and an offset.
#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <vector>

namespace wc {

namespace component_cast_detail {

// Open addressing over a power-of-two table: a type_info's address is all the key there is.
class OffsetTable {
 public:
  static constexpr std::ptrdiff_t kNot = PTRDIFF_MIN;  // the cast fails for that class
  // The slot for `type`; its `type` is null when the class is not known yet.
  struct Slot {
    const std::type_info* type = nullptr;
    std::ptrdiff_t offset = kNot;
  };
  Slot* Find(const std::type_info* type) {
    if (slots_.empty()) return nullptr;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = Hash(type) & mask;; i = (i + 1) & mask) {
      if (slots_[i].type == type) return &slots_[i];
      if (!slots_[i].type) return nullptr;
    }
  }
  void Add(const std::type_info* type, std::ptrdiff_t offset) {
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = Hash(type) & mask;
    while (slots_[i].type) i = (i + 1) & mask;
    slots_[i] = {type, offset};
    ++used_;
  }

 private:
  static std::size_t Hash(const std::type_info* type) {
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(type) >> 3) * 0x9E3779B97F4A7C15ull >> 20);
  }
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
    used_ = 0;
    for (const Slot& s : old) {
      if (s.type) Add(s.type, s.offset);
    }
  }
  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

}  // namespace component_cast_detail

template <class T, class From>
T* ComponentCast(From* from) {
  using Table = component_cast_detail::OffsetTable;
  if (!from) return nullptr;
  // A class's base subobjects sit at fixed offsets inside it, so one offset per concrete class serves every
  // object of it. Two type_infos for one class (a class seen from two libraries) only cost a second entry.
  thread_local Table known;
  const std::type_info* type = &typeid(*from);
  auto* bytes = reinterpret_cast<const char*>(from);
  std::ptrdiff_t offset;
  if (const Table::Slot* slot = known.Find(type)) {
    offset = slot->offset;
  } else {
    T* cast = dynamic_cast<T*>(from);
    offset = cast ? reinterpret_cast<const char*>(cast) - bytes : Table::kNot;
    known.Add(type, offset);
  }
  if (offset == Table::kNot) return nullptr;
  return reinterpret_cast<T*>(const_cast<char*>(bytes + offset));
}

}  // namespace wc
