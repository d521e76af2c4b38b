#pragma once
// Component classes a scene file may name, each with its field table.
#include <functional>
#include <map>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/TypeNames.h"
#include "engine/scene_io/FieldTable.h"

namespace wc {

class ComponentRegistry {
 public:
  struct Entry {
    std::string name;
    std::function<Component*(GameObject&)> create;
    // Reads one field; false when the class has no field of that name.
    std::function<bool(Component&, const std::string&, const FieldReader&)> readField;
    // Reads one field without a component (FieldTable::Entry::probe); false when there is no such field.
    std::function<bool(const std::string&, const FieldReader&)> probeField;
    std::function<std::vector<std::string>()> fieldNames;
  };

  static ComponentRegistry& Global();

  // T needs a default constructor and `static void Fields(FieldTable<T>&)`.
  template <class T>
  void Register(std::string name) {
    TypeNames::Set(typeid(T), name);
    Entry e;
    e.name = name;
    e.create = [](GameObject& o) -> Component* { return o.AddComponent<T>(); };
    e.readField = [](Component& c, const std::string& field, const FieldReader& r) {
      const auto* entry = Table<T>().Find(field);
      if (!entry) return false;
      entry->read(static_cast<T&>(c), r);
      return true;
    };
    e.probeField = [](const std::string& field, const FieldReader& r) {
      const auto* entry = Table<T>().Find(field);
      if (!entry) return false;
      entry->probe(r);
      return true;
    };
    e.fieldNames = [] {
      std::vector<std::string> names;
      for (auto& f : Table<T>().entries()) names.push_back(f.name);
      return names;
    };
    entries_[name] = std::move(e);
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
  std::map<std::string, Entry> entries_;
};

}  // namespace wc
