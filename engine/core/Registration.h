#pragma once
// A registration that withdraws itself. Whoever joins a list kept elsewhere (a module in the engine's frame, a
// camera in the renderer's lists) holds one of these; dropping it (going out of scope, Reset, being moved over)
// takes the entry out again, so no list is left pointing at something that is gone. Move-only.
#include <functional>
#include <utility>

namespace wc {

class [[nodiscard]] Registration {
 public:
  Registration() = default;
  explicit Registration(std::function<void()> withdraw) : withdraw_(std::move(withdraw)) {}
  ~Registration() { Reset(); }
  Registration(Registration&& other) noexcept : withdraw_(std::exchange(other.withdraw_, nullptr)) {}
  Registration& operator=(Registration&& other) noexcept {
    if (this != &other) {
      Reset();
      withdraw_ = std::exchange(other.withdraw_, nullptr);
    }
    return *this;
  }
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;

  // Withdraws the entry now; afterwards this registration is empty.
  void Reset() {
    if (auto withdraw = std::exchange(withdraw_, nullptr)) withdraw();
  }
  bool active() const { return static_cast<bool>(withdraw_); }

 private:
  std::function<void()> withdraw_;
};

}  // namespace wc
