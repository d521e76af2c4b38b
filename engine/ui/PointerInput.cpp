#include "engine/ui/PointerInput.h"

#include <algorithm>

#include "engine/core/Context.h"
#include "engine/core/Log.h"

namespace wc::ui {
namespace {
// Enough for many frames of fast motion; beyond it the oldest moves go first, presses and releases stay.
constexpr std::size_t kMaxQueued = 4096;

// The events waiting for the next frame, kept in the running context with the UI they go to.
struct PointerQueue {
  using CreatedOnFirstUse = void;
  std::vector<PointerInputEvent> events;
};

std::vector<PointerInputEvent>& Queue() { return Context::Current().Get<PointerQueue>().events; }
}  // namespace

void PointerInput::Push(PointerInputEvent e) {
  auto& q = Queue();
  if (q.size() >= kMaxQueued) {
    auto move = std::find_if(q.begin(), q.end(), [](const PointerInputEvent& x) { return x.action == PointerAction::Move; });
    if (move == q.end()) {
      Log::Warning("ui: pointer input queue full; dropping an event");
      return;
    }
    q.erase(move);
  }
  q.push_back(e);
}

std::vector<PointerInputEvent> PointerInput::TakeQueued() {
  std::vector<PointerInputEvent> out;
  out.swap(Queue());
  return out;
}

void PointerInput::Clear() { Queue().clear(); }

}  // namespace wc::ui
