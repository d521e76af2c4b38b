#pragma once
// One remotely tunable value: the key it is registered and read under, and its current value. The value
// is written whole by the fetch continuation on a worker thread while the main thread reads it, so it is
// published atomically: a reader sees the old value or the new one, never a mix. A list is replaced by a
// new list object, never edited in place.
#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace wc {

template <class T>
class RemoteValue {
  static_assert(std::atomic<T>::is_always_lock_free);

 public:
  explicit RemoteValue(T value) : value_(value) {}
  T Get() const { return value_.load(std::memory_order_acquire); }
  operator T() const { return Get(); }
  void Set(T value) { value_.store(value, std::memory_order_release); }
  RemoteValue& operator=(T value) {
    Set(value);
    return *this;
  }

 private:
  std::atomic<T> value_;
};

template <>
class RemoteValue<std::vector<int>> {
 public:
  using List = std::vector<int>;
  explicit RemoteValue(List value) : value_(std::make_shared<const List>(std::move(value))) {}
  // The list as it is now; it stays unchanged however often the value is replaced later.
  std::shared_ptr<const List> Get() const { return value_.load(std::memory_order_acquire); }
  operator List() const { return *Get(); }
  bool Contains(int number) const {
    auto list = Get();
    return std::find(list->begin(), list->end(), number) != list->end();
  }
  void Set(List value) { value_.store(std::make_shared<const List>(std::move(value)), std::memory_order_release); }
  RemoteValue& operator=(List value) {
    Set(std::move(value));
    return *this;
  }

 private:
  std::atomic<std::shared_ptr<const List>> value_;
};

template <class T>
class RemoteConfigDataSet {
 public:
  RemoteConfigDataSet(std::string propertyName, T value)
      : PropertyName(std::move(propertyName)), Value(std::move(value)) {}
  RemoteConfigDataSet(const RemoteConfigDataSet&) = delete;
  RemoteConfigDataSet& operator=(const RemoteConfigDataSet&) = delete;

  const std::string PropertyName;
  RemoteValue<T> Value;
};

}  // namespace wc
