#pragma once
// A list of callbacks raised together. Raising works on a copy, so handlers may add or remove handlers; a
// handler that fails is logged and the others still run.
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/CallGuard.h"

namespace wc {

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  int AddListener(Handler handler) {
    int id = nextId_++;
    handlers_.emplace_back(id, std::move(handler));
    return id;
  }
  void RemoveListener(int id) {
    std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
  }
  int operator+=(Handler handler) { return AddListener(std::move(handler)); }
  void RemoveAllListeners() { handlers_.clear(); }
  std::size_t ListenerCount() const { return handlers_.size(); }

  void Invoke(Args... args) const {
    auto copy = handlers_;
    // Not a structured binding: clang 14 (the web build's) cannot capture one in the lambda.
    for (auto& entry : copy) CallGuarded("An event handler", [&] { entry.second(args...); });
  }
  void operator()(Args... args) const { Invoke(args...); }

 private:
  std::vector<std::pair<int, Handler>> handlers_;
  int nextId_ = 1;
};

}  // namespace wc
