/*
 * Hands every Object a slot in one shared table and turns ids back into pointers. The constructor
 * takes a freed slot or adds one, and the destructor empties the slot and raises its generation,
 * so ids given out earlier stop matching. The table has no lock; creation, destruction and lookup
 * are all checked to be on the main thread.
 */
#include "engine/core/Object.h"

#include <vector>

#include "engine/core/Check.h"

namespace wc {
namespace {

struct Slot {
  Object* object = nullptr;
  std::uint32_t generation = 1;
};

struct ObjectTable {
  std::vector<Slot> slots{1};  // slot 0 stays empty so index 0 means "nothing"
  std::vector<std::uint32_t> free;
  std::size_t live = 0;
};

ObjectTable& Table() {
  static ObjectTable table;
  return table;
}

}  // namespace

Object::Object() {
  WC_CHECK_MAIN_THREAD("Creating a scene object or component");
  ObjectTable& t = Table();
  std::uint32_t index;
  if (!t.free.empty()) {
    // The slot freed last is reused first, with the generation its destructor left. If object {1,
    // 1} dies, the next one becomes {1, 2}, and looking up {1, 1} gives null.
    index = t.free.back();
    t.free.pop_back();
  } else {
    index = static_cast<std::uint32_t>(t.slots.size());
    t.slots.push_back({});
  }
  t.slots[index].object = this;
  id_ = {index, t.slots[index].generation};
  ++t.live;
}

Object::~Object() {
  WC_CHECK_MAIN_THREAD("Freeing a scene object or component");
  ObjectTable& t = Table();
  Slot& slot = t.slots[id_.index];
  slot.object = nullptr;
  ++slot.generation;
  t.free.push_back(id_.index);
  --t.live;
}

Object* Object::Lookup(ObjectId id) {
  // The table is the main thread's: a Ref read elsewhere races the objects it points at.
  WC_CHECK_MAIN_THREAD("Reading a Ref");
  if (id.index == 0) return nullptr;
  ObjectTable& t = Table();
  if (id.index >= t.slots.size()) return nullptr;
  const Slot& slot = t.slots[id.index];
  return slot.generation == id.generation ? slot.object : nullptr;
}

std::size_t Object::LiveCount() { return Table().live; }

}  // namespace wc
