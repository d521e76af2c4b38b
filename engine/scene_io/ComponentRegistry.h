#pragma once
// Component classes a scene file may name, each with its field table.
#include <map>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeNames.h"
#include "engine/scene_io/FieldTable.h"

namespace wc {

class ComponentRegistry {
 public:
  // One per context, made the first time it is asked for.
  using CreatedOnFirstUse = void;
  // Plain functions, one set per class: registering a class costs no allocation and no code of its own to
  // run, which a page (whose functions compile on their first call) pays for every class at start.
  struct Entry {
    std::string name;
    Component* (*create)(GameObject&) = nullptr;
    // Reads one field; false when the class has no field of that name.
    bool (*readField)(Component&, const std::string&, const FieldReader&) = nullptr;
    // Reads one field without a component (FieldTable::Entry::probe); false when there is no such field.
    bool (*probeField)(const std::string&, const FieldReader&) = nullptr;
    std::vector<std::string> (*fieldNames)() = nullptr;
  };

  // T needs a default constructor and `static void Fields(FieldTable<T>&)`.
  template <class T>
  void Register(std::string name) {
    TypeNames::Set(typeid(T), name);
    Entry& e = entries_[name];
    e.name = std::move(name);
    e.create = &Create<T>;
    e.readField = &ReadField<T>;
    e.probeField = &ProbeField<T>;
    e.fieldNames = &FieldNames<T>;
  }

  const Entry* Find(const std::string& name) const {
    auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : &it->second;
  }
  std::vector<std::string> Names() const;

  template <class T>
  static const FieldTable<T>& Table() {
    static const FieldTable<T> table = [] {
      FieldTable<T> t;
      T::Fields(t);
      return t;
    }();
    return table;
  }

 private:
  template <class T>
  static Component* Create(GameObject& o) { return o.AddComponent<T>(); }
  template <class T>
  static bool ReadField(Component& c, const std::string& field, const FieldReader& r) {
    const auto* entry = Table<T>().Find(field);
    if (!entry) return false;
    entry->read(static_cast<T&>(c), r);
    return true;
  }
  template <class T>
  static bool ProbeField(const std::string& field, const FieldReader& r) {
    const auto* entry = Table<T>().Find(field);
    if (!entry) return false;
    entry->probe(r);
    return true;
  }
  template <class T>
  static std::vector<std::string> FieldNames() {
    std::vector<std::string> names;
    for (auto& f : Table<T>().entries()) names.push_back(f.name);
    return names;
  }

  std::map<std::string, Entry> entries_;
};

}  // namespace wc
