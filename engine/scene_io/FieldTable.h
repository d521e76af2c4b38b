#pragma once
// The one table of scene-configured fields of a component class. Each class declares
//   static void Fields(FieldTable<MyClass>& t) { t.Field("Speed", &MyClass::Speed); }
// and the loader, its error messages and the tests all go through it.
#include <functional>
#include <string>
#include <vector>

#include "engine/scene_io/FieldCodec.h"

namespace wc {

template <class T>
class FieldTable {
 public:
  struct Entry {
    std::string name;
    std::function<void(T&, const FieldReader&)> read;
    // Reads the value into a scratch value of the field's type, without a component: what a scene names
    // (templates) is found by the same reading the load does.
    std::function<void(const FieldReader&)> probe;
  };

  template <class V, class Owner>
    requires std::is_base_of_v<Owner, T>
  FieldTable& Field(std::string name, V Owner::*member) {
    entries_.push_back({std::move(name),
                        [member](T& object, const FieldReader& r) {
                          FieldCodec<V>::Read(r, static_cast<Owner&>(object).*member);
                        },
                        &Probe<V>});
    return *this;
  }
  // A field applied through a setter, for values with side effects.
  template <class V>
  FieldTable& Setter(std::string name, std::function<void(T&, V)> set) {
    entries_.push_back({std::move(name),
                        [set](T& object, const FieldReader& r) {
                          V value{};
                          FieldCodec<V>::Read(r, value);
                          set(object, std::move(value));
                        },
                        &Probe<V>});
    return *this;
  }

  const Entry* Find(std::string_view name) const {
    for (auto& e : entries_) {
      if (e.name == name) return &e;
    }
    return nullptr;
  }
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  template <class V>
  static void Probe(const FieldReader& r) {
    V scratch{};
    FieldCodec<V>::Read(r, scratch);
  }

  std::vector<Entry> entries_;
};

}  // namespace wc
