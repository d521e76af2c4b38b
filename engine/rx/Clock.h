#pragma once
// The wall clock that timestamps stream values. Tests swap in a manual source for repeatable times.
#include <chrono>
#include <functional>

namespace wc::rx {

using TimePoint = std::chrono::system_clock::time_point;

class Clock {
 public:
  static TimePoint Now() { return source() ? source()() : std::chrono::system_clock::now(); }
  // An empty function restores the system clock.
  static void SetSource(std::function<TimePoint()> now) { source() = std::move(now); }

 private:
  static std::function<TimePoint()>& source() {
    static std::function<TimePoint()> s;
    return s;
  }
};

}  // namespace wc::rx
