#pragma once
// A multicast source without replay: a subscriber gets only what is published after it subscribed.
// Publishing walks a snapshot of the subscribers, so handlers may subscribe or dispose during a publish;
// a subscriber disposed mid-publish gets nothing more, one added mid-publish waits for the next value.
// A subscriber that fails is logged and the others still hear the value.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/CallGuard.h"
#include "engine/rx/Observable.h"

namespace wc::rx {

template <class T>
class Subject {
 public:
  Subject() : state_(std::make_shared<State>()) {}
  Subject(const Subject&) = delete;
  Subject& operator=(const Subject&) = delete;

  void OnNext(const T& value) const {
    std::vector<std::shared_ptr<Entry>> snapshot = state_->entries;
    for (auto& e : snapshot) {
      if (e->alive) CallGuarded("A stream subscriber", [&] { e->handler(value); });
    }
  }
  void OnNext() const
    requires std::is_same_v<T, Unit>
  {
    OnNext(Unit{});
  }

  Subscription Subscribe(typename Observable<T>::Handler handler) const { return AsObservable().Subscribe(std::move(handler)); }
  Subscription Subscribe(const Object& owner, typename Observable<T>::Handler handler) const {
    return AsObservable().Subscribe(owner, std::move(handler));
  }

  // The read-only view handed to other code; it stays valid (and silent) after the subject is gone.
  Observable<T> AsObservable() const {
    std::weak_ptr<State> weak = state_;
    return Observable<T>([weak](typename Observable<T>::Handler h) {
      auto state = weak.lock();
      if (!state) return Subscription([] {});
      auto entry = std::make_shared<Entry>(Entry{std::move(h), true});
      state->entries.push_back(entry);
      std::weak_ptr<Entry> weakEntry = entry;
      return Subscription([weak, weakEntry] {
        auto e = weakEntry.lock();
        if (!e) return;
        e->alive = false;
        if (auto s = weak.lock()) std::erase(s->entries, e);
      });
    });
  }
  operator Observable<T>() const { return AsObservable(); }

  std::size_t SubscriberCount() const { return state_->entries.size(); }

 private:
  struct Entry {
    typename Observable<T>::Handler handler;
    bool alive;
  };
  struct State {
    std::vector<std::shared_ptr<Entry>> entries;
  };
  std::shared_ptr<State> state_;
};

}  // namespace wc::rx
