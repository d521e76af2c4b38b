#pragma once
// Timed routines as C++20 coroutines, resumed by the frame loop after Update:
//   Routine Blink() { co_await Seconds{0.5f}; ...; co_await NextFrame{}; co_await Other(); }
// Awaiting another Routine runs it to its end before the caller goes on.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace wc {

struct NextFrame {};
struct Seconds {
  float seconds;
};
// Resumes on the first frame at which the condition holds.
struct WaitUntil {
  std::function<bool()> condition;
};

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  enum class Wait { None, NextFrame, Until, Condition, Child };

  struct promise_type {
    Wait wait = Wait::None;
    double resumeAt = 0;
    std::function<bool()> condition;
    Handle child;  // a nested routine this one waits for

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    std::suspend_always await_transform(NextFrame) {
      wait = Wait::NextFrame;
      return {};
    }
    std::suspend_always await_transform(Seconds s);
    std::suspend_always await_transform(WaitUntil w) {
      wait = Wait::Condition;
      condition = std::move(w.condition);
      return {};
    }
    std::suspend_always await_transform(Routine&& r) {
      wait = Wait::Child;
      child = r.Release();
      return {};
    }
  };

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Routine() { Destroy(); }

  Handle Release() { return std::exchange(handle_, {}); }
  bool Valid() const { return static_cast<bool>(handle_); }

 private:
  void Destroy() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// Names a running routine so it can be stopped; empty when 0.
struct RoutineHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

}  // namespace wc
