#pragma once
// A handle on one subscription. Disposing it stops further deliveries to that subscriber at once, also in the
// middle of a publish. Dropping the handle does not cancel: a subscription lives as long as its source.
#include <functional>
#include <memory>
#include <vector>

namespace wc::rx {

class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> dispose)
      : state_(std::make_shared<State>(State{std::move(dispose), false})) {}

  void Dispose() const {
    if (!state_ || state_->disposed) return;
    state_->disposed = true;
    if (auto d = std::move(state_->dispose)) d();
  }
  bool IsDisposed() const { return !state_ || state_->disposed; }

 private:
  struct State {
    std::function<void()> dispose;
    bool disposed;
  };
  std::shared_ptr<State> state_;
};

// Several subscriptions disposed together, e.g. when their owner goes away.
class CompositeSubscription {
 public:
  CompositeSubscription() = default;
  CompositeSubscription(const CompositeSubscription&) = delete;
  CompositeSubscription& operator=(const CompositeSubscription&) = delete;
  ~CompositeSubscription() { Dispose(); }
  void Add(Subscription s) { items_.push_back(std::move(s)); }
  void Dispose() {
    auto items = std::move(items_);
    items_.clear();
    for (auto& s : items) s.Dispose();
  }

 private:
  std::vector<Subscription> items_;
};

}  // namespace wc::rx
