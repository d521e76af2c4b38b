#pragma once
// Headless runs replay exactly only if what comes from outside (a server's answer) reaches the game at the
// same game time in every run. A service that the game waits on takes a hold while its answer is on the way;
// while any hold stands, the headless loop runs no frame, so the virtual clock stands still until the answer
// is in or the hold's own limit has passed. Desktop and web runs take no holds: their clock is the wall's.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace wc {

class ClockHold : public std::enable_shared_from_this<ClockHold> {
 public:
  using Clock = std::chrono::steady_clock;

  // Released by its owner (Release, or its destruction), whatever the thread.
  class Token {
   public:
    Token() = default;
    ~Token() { Release(); }
    Token(Token&& other) noexcept;
    Token& operator=(Token&& other) noexcept;
    Token(const Token&) = delete;
    Token& operator=(const Token&) = delete;
    void Release();
    explicit operator bool() const { return owner_ != nullptr; }

   private:
    friend class ClockHold;
    Token(std::shared_ptr<ClockHold> owner, std::uint64_t id) : owner_(std::move(owner)), id_(id) {}
    std::shared_ptr<ClockHold> owner_;
    std::uint64_t id_ = 0;
  };

  // Holds the clock until the token is released or `longest` of wall time has passed.
  Token Acquire(Clock::duration longest);
  // Whether a hold stands now.
  bool Held() const;
  // Returns once no hold stands, or after `most`; true when none stands.
  bool WaitUntilFree(Clock::duration most) const;

 private:
  void Release(std::uint64_t id);
  bool HeldLocked(Clock::time_point now) const;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::map<std::uint64_t, Clock::time_point> holds_;  // id -> deadline
  std::uint64_t next_ = 1;
};

}  // namespace wc
