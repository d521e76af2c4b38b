/*
 * Keeps a deadline for each hold under one mutex and lets a caller wait until none is in force.
 * Acquire returns a Token that shares ownership of the ClockHold, so the ClockHold must itself be
 * owned by a shared_ptr.
 */
#include "engine/core/ClockHold.h"

#include <algorithm>
#include <utility>

namespace wc {

ClockHold::Token::Token(Token&& other) noexcept : owner_(std::move(other.owner_)), id_(other.id_) {
  other.owner_.reset();
}

ClockHold::Token& ClockHold::Token::operator=(Token&& other) noexcept {
  if (this != &other) {
    Release();
    owner_ = std::move(other.owner_);
    id_ = other.id_;
    other.owner_.reset();
  }
  return *this;
}

void ClockHold::Token::Release() {
  if (!owner_) return;
  owner_->Release(id_);
  owner_.reset();
}

ClockHold::Token ClockHold::Acquire(Clock::duration longest) {
  std::lock_guard lock(mutex_);
  std::uint64_t id = next_++;
  // A negative limit becomes zero, and a hold whose deadline is now no longer counts.
  holds_[id] = Clock::now() + std::max(longest, Clock::duration::zero());
  return Token(shared_from_this(), id);
}

void ClockHold::Release(std::uint64_t id) {
  {
    std::lock_guard lock(mutex_);
    holds_.erase(id);
  }
  changed_.notify_all();
}

bool ClockHold::HeldLocked(Clock::time_point now) const {
  return std::any_of(holds_.begin(), holds_.end(), [now](const auto& hold) { return hold.second > now; });
}

bool ClockHold::Held() const {
  std::lock_guard lock(mutex_);
  return HeldLocked(Clock::now());
}

bool ClockHold::WaitUntilFree(Clock::duration most) const {
  std::unique_lock lock(mutex_);
  const auto end = Clock::now() + most;
  for (;;) {
    auto now = Clock::now();
    if (!HeldLocked(now)) return true;
    if (now >= end) return false;
    auto wake = end;
    for (const auto& hold : holds_) {
      // Expiry notifies nobody, so the wait ends at the nearest deadline. Expired holds stay
      // listed until released and are skipped, or the loop would spin on a past time.
      if (hold.second > now) wake = std::min(wake, hold.second);
    }
    changed_.wait_until(lock, wake);
  }
}

}  // namespace wc
