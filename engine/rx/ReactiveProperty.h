#pragma once
// A value that tells its subscribers when it changes. Setting an equal value does nothing; a new subscriber
// receives the current value at once, inside Subscribe. Notifications run synchronously inside the
// assignment, so by the time SetValue returns every subscriber has seen the new value.
#include "engine/rx/Subject.h"

namespace wc::rx {

template <class T>
class ReactiveProperty {
 public:
  ReactiveProperty() = default;
  explicit ReactiveProperty(T initial) : value_(std::move(initial)) {}
  ReactiveProperty(const ReactiveProperty&) = delete;
  ReactiveProperty& operator=(const ReactiveProperty&) = delete;

  const T& Value() const { return value_; }
  void SetValue(const T& v) {
    if (v == value_) return;
    value_ = v;
    changes_.OnNext(value_);
  }
  ReactiveProperty& operator=(const T& v) {
    SetValue(v);
    return *this;
  }
  // Publishes the current value again, equal or not.
  void SetValueAndForceNotify(const T& v) {
    value_ = v;
    changes_.OnNext(value_);
  }

  Subscription Subscribe(typename Observable<T>::Handler handler) const { return AsObservable().Subscribe(std::move(handler)); }
  Subscription Subscribe(const Object& owner, typename Observable<T>::Handler handler) const {
    return AsObservable().Subscribe(owner, std::move(handler));
  }

  // The property as a stream: the current value first, then each change. Stays silent once the property
  // is gone.
  Observable<T> AsObservable() const {
    auto changes = changes_.AsObservable();
    std::weak_ptr<const T*> weak = self_;
    return Observable<T>([changes, weak](typename Observable<T>::Handler h) {
      auto self = weak.lock();
      if (!self) return Subscription([] {});
      h(**self);
      return changes.Subscribe(std::move(h));
    });
  }
  operator Observable<T>() const { return AsObservable(); }

 private:
  T value_{};
  Subject<T> changes_;
  // Lets observables check that the property still exists before reading its value.
  std::shared_ptr<const T*> self_ = std::make_shared<const T*>(&value_);
};

}  // namespace wc::rx
