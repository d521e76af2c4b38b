#pragma once
// Push streams in the style the game is written in: a source publishes values, subscribers receive them in
// subscription order, synchronously, on the publishing thread (the main loop). Operators build new
// observables; each subscription to an operator's result subscribes to its sources.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "engine/core/Object.h"
#include "engine/rx/Clock.h"
#include "engine/rx/Subscription.h"

namespace wc::rx {

// The payload of an event stream that carries none.
struct Unit {
  bool operator==(const Unit&) const = default;
};

template <class T>
struct Timestamped {
  T Value;
  TimePoint Timestamp;
};

template <class T>
class Observable {
 public:
  using Handler = std::function<void(const T&)>;
  using SubscribeFn = std::function<Subscription(Handler)>;

  Observable() = default;
  explicit Observable(SubscribeFn subscribe) : subscribe_(std::move(subscribe)) {}

  // An observable that never emits (a default-constructed one) subscribes fine and does nothing.
  Subscription Subscribe(Handler handler) const {
    if (!subscribe_ || !handler) return Subscription([] {});
    return subscribe_(std::move(handler));
  }
  // Delivers only while `owner` lives; the first delivery after it is destroyed disposes the subscription.
  // Use it when the subscriber is a scene object that may go before the source.
  Subscription Subscribe(const Object& owner, Handler handler) const {
    ObjectId id = owner.Id();
    auto self = std::make_shared<Subscription>();
    *self = Subscribe([id, self, handler = std::move(handler)](const T& v) {
      if (!Object::Lookup(id)) {
        self->Dispose();
        return;
      }
      handler(v);
    });
    return *self;
  }

  template <class F>
  auto Select(F f) const {
    using U = std::decay_t<std::invoke_result_t<F, const T&>>;
    auto src = subscribe_;
    return Observable<U>([src, f](typename Observable<U>::Handler h) {
      return Observable(src).Subscribe([f, h](const T& v) { h(f(v)); });
    });
  }

  template <class P>
  Observable<T> Where(P pred) const {
    auto src = subscribe_;
    return Observable<T>([src, pred](Handler h) {
      return Observable(src).Subscribe([pred, h](const T& v) {
        if (pred(v)) h(v);
      });
    });
  }

  // Stamps each value with the clock's time when it arrives.
  Observable<Timestamped<T>> Timestamp() const {
    auto src = subscribe_;
    return Observable<Timestamped<T>>([src](typename Observable<Timestamped<T>>::Handler h) {
      return Observable(src).Subscribe([h](const T& v) { h(Timestamped<T>{v, Clock::Now()}); });
    });
  }

  // Pairs each value with the latest value of `other`; values that come before `other` has emitted are
  // dropped.
  template <class U, class F>
  auto WithLatestFrom(const Observable<U>& other, F combine) const {
    using R = std::decay_t<std::invoke_result_t<F, const T&, const U&>>;
    auto src = subscribe_;
    return Observable<R>([src, other, combine](typename Observable<R>::Handler h) {
      auto latest = std::make_shared<std::optional<U>>();
      Subscription inner = other.Subscribe([latest](const U& u) { *latest = u; });
      Subscription outer = Observable(src).Subscribe([latest, combine, h](const T& v) {
        if (*latest) h(combine(v, **latest));
      });
      return Subscription([inner, outer] {
        outer.Dispose();
        inner.Dispose();
      });
    });
  }

  // Drops the first `count` values of each subscription.
  Observable<T> Skip(int count) const {
    auto src = subscribe_;
    return Observable<T>([src, count](Handler h) {
      auto left = std::make_shared<int>(count);
      return Observable(src).Subscribe([left, h](const T& v) {
        if (*left > 0) {
          --*left;
          return;
        }
        h(v);
      });
    });
  }

  // Values of both streams, in the order they are published.
  Observable<T> Merge(const Observable<T>& other) const {
    auto src = subscribe_;
    return Observable<T>([src, other](Handler h) {
      Subscription a = Observable(src).Subscribe(h);
      Subscription b = other.Subscribe(h);
      return Subscription([a, b] {
        a.Dispose();
        b.Dispose();
      });
    });
  }

  Observable<Unit> AsUnitObservable() const {
    return Select([](const T&) { return Unit{}; });
  }

 private:
  SubscribeFn subscribe_;
};

}  // namespace wc::rx
