#pragma once
// The one way pointer input enters the UI: the platform feeds mouse and touch here, headless runs and tests
// script it the same way. Events queue up and are routed, in order, at the start of the next frame
// (the UI module's PollEvents). Pointer ids: kMousePointerId (-1) for the mouse, 0.. for fingers.
// Positions are screen pixels, x right, y up, origin bottom-left.
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/PointerEvents.h"

namespace wc::ui {

enum class PointerAction { Down, Move, Up, Cancel };

struct PointerInputEvent {
  PointerAction action;
  int id;
  Vector2 position;
};

class PointerInput {
 public:
  static void Down(int id, Vector2 screenPos) { Push({PointerAction::Down, id, screenPos}); }
  // A mouse moves with or without a button held (hover); a finger moves only while down.
  static void Move(int id, Vector2 screenPos) { Push({PointerAction::Move, id, screenPos}); }
  static void Up(int id, Vector2 screenPos) { Push({PointerAction::Up, id, screenPos}); }
  // The system took the touch away (a call, a gesture): released where it is, without a click.
  static void Cancel(int id) { Push({PointerAction::Cancel, id, {}}); }

  static std::vector<PointerInputEvent> TakeQueued();
  static void Clear();

 private:
  static void Push(PointerInputEvent e);
};

}  // namespace wc::ui
