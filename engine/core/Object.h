#pragma once
// Every scene object and component is an Object with a generation-checked id. Ref<T> holds that id, never a
// pointer, and reads empty once the object has been destroyed (the slot's generation moved on).
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace wc {

struct ObjectId {
  std::uint32_t index = 0;       // 0 means "no object"
  std::uint32_t generation = 0;
  bool operator==(const ObjectId&) const = default;
  explicit operator bool() const { return index != 0; }
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectId Id() const { return id_; }
  // The slot's current occupant, or null when the id is stale. Main thread only.
  static Object* Lookup(ObjectId id);
  static std::size_t LiveCount();

 private:
  ObjectId id_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : id_(object ? static_cast<const Object*>(object)->Id() : ObjectId{}) {}
  Ref(T& object) : id_(static_cast<const Object&>(object).Id()) {}
  template <class U>
    requires std::is_base_of_v<T, U>
  Ref(const Ref<U>& other) : id_(other.Id()) {}

  // The object, or null once it has been destroyed.
  T* Get() const { return static_cast<T*>(Object::Lookup(id_)); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsEmpty() const { return Get() == nullptr; }
  ObjectId Id() const { return id_; }
  void Reset() { id_ = {}; }

  // Two refs are equal when they read the same object, or both read empty (never set, or destroyed).
  template <class U>
  bool operator==(const Ref<U>& o) const {
    return IsEmpty() ? o.IsEmpty() : id_ == o.Id();
  }
  bool operator==(std::nullptr_t) const { return IsEmpty(); }
  bool operator==(const T* p) const { return Get() == p; }

 private:
  ObjectId id_;
};

// A Ref of a base type checked against a derived type, empty when the object is not a U.
template <class U, class T>
Ref<U> RefCast(const Ref<T>& r) {
  return Ref<U>(dynamic_cast<U*>(r.Get()));
}

}  // namespace wc
