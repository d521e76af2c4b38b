#pragma once
// A desktop notifier that records what it is asked, can be held shut like a daemon that never answers, and
// can play the player's clicks.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "sdk/notifications/DesktopNotifier.h"
#include "sdk/notifications/NotifierWorker.h"

namespace wc::notifications::testing {

class FakeDesktop {
 public:
  struct Shown {
    int id;
    DesktopContent content;
  };
  struct Closed {
    int id;
    std::optional<std::uint32_t> desktopId;
  };

  // The worker's factory; the desktop outlives any worker thread left behind.
  static NotifierWorker::Factory FactoryFor(std::shared_ptr<FakeDesktop> desktop);

  void Hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
  }
  void Release() {
    std::lock_guard lock(mutex_);
    held_ = false;
    changed_.notify_all();
  }
  void Refuse(std::string reason) {
    std::lock_guard lock(mutex_);
    refusal_ = std::move(reason);
  }
  // The player clicks "Open" / closes notification `id`; reported at the worker's next pump.
  void ClickOpen(int id) { Queue({id, true}); }
  void Dismiss(int id) { Queue({id, false}); }

  // Waits (bounded) until the worker has done `count` calls in all; false when it never got there.
  bool WaitForCalls(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return calls_ >= count; });
  }
  bool WaitUntilBlocked() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return blocked_; });
  }
  std::vector<Shown> shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
  }
  std::vector<Closed> closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
  }

 private:
  class Notifier;
  struct Click {
    int id;
    bool open;
  };
  void Queue(Click c) {
    std::lock_guard lock(mutex_);
    clicks_.push_back(c);
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  bool blocked_ = false;
  std::string refusal_;
  std::size_t calls_ = 0;
  std::uint32_t nextDesktopId_ = 100;
  std::vector<Shown> shown_;
  std::vector<Closed> closed_;
  std::vector<Click> clicks_;
  friend class Notifier;
};

class FakeDesktop::Notifier final : public DesktopNotifier {
 public:
  explicit Notifier(std::shared_ptr<FakeDesktop> desktop) : d_(std::move(desktop)) {}
  void SetEvents(Events events) override { events_ = std::move(events); }
  ShowResult Show(int id, const DesktopContent& content) override {
    std::unique_lock lock(d_->mutex_);
    WaitWhileHeld(lock);
    ++d_->calls_;
    d_->changed_.notify_all();
    if (!d_->refusal_.empty()) return d_->refusal_;
    d_->shown_.push_back({id, content});
    return d_->nextDesktopId_++;
  }
  void Close(int id, std::optional<std::uint32_t> desktopId) override {
    std::unique_lock lock(d_->mutex_);
    WaitWhileHeld(lock);
    ++d_->calls_;
    d_->closed_.push_back({id, desktopId});
    d_->changed_.notify_all();
  }
  bool WantsPump() const override { return true; }
  void Pump() override {
    std::vector<Click> clicks;
    {
      std::lock_guard lock(d_->mutex_);
      clicks.swap(d_->clicks_);
    }
    for (const Click& c : clicks) (c.open ? events_.opened : events_.dismissed)(c.id);
  }

 private:
  void WaitWhileHeld(std::unique_lock<std::mutex>& lock) {
    if (!d_->held_) return;
    d_->blocked_ = true;
    d_->changed_.notify_all();
    d_->changed_.wait(lock, [&] { return !d_->held_; });
    d_->blocked_ = false;
  }
  std::shared_ptr<FakeDesktop> d_;
  Events events_;
};

inline NotifierWorker::Factory FakeDesktop::FactoryFor(std::shared_ptr<FakeDesktop> desktop) {
  return [desktop] { return std::make_unique<Notifier>(desktop); };
}

}  // namespace wc::notifications::testing
