/*
 * Follows one pointer at a time and turns its events into position deltas, while a second path
 * made of raw presses and releases detects short taps. A press claims the surface through _pressed
 * and sets the position the next delta is measured from. Enter, exit, drag and release pass
 * through Follow, which drops events of other pointers while the claim lasts, and the release
 * gives the claim up.
 */
#include "game/gameplay/DragHandler.h"

#include <chrono>

#include "engine/fx/TrailRenderer.h"

namespace wc {

void DragHandler::Fields(FieldTable<DragHandler>& t) { t.Field("_trailRenderer", &DragHandler::_trailRenderer); }

void DragHandler::Awake() {
  auto downs = _rawDown.AsObservable().Timestamp();
  auto ups = _rawUp.AsObservable().Timestamp();
  using Stamped = rx::Timestamped<Vector2>;
  struct Pair {
    Stamped up, down;
  };
  const rx::Subject<Vector2>* taps = &_shortTapSubject;
  // Only a release emits, paired with the latest press; a release before the first press emits
  // nothing.
  _shortTapWiring = ups.WithLatestFrom(downs, [](const Stamped& up, const Stamped& down) { return Pair{up, down}; })
                        .Where([](const Pair& p) {
                          double ms = std::chrono::duration<double, std::milli>(p.up.Timestamp - p.down.Timestamp).count();
                          // Both limits are inclusive and the distance is squared: a move of (1,
                          // 1) gives 2 and passes, (2, 0) gives 4 and fails.
                          return ms <= SHORT_TAP_MILLISECONDS &&
                                 (p.up.Value - p.down.Value).sqrMagnitude() <= SHORT_TAP_SQR_PIXELS;
                        })
                        .Subscribe([taps](const Pair& p) { taps->OnNext(p.down.Value); });
}

// The tap callback holds a plain pointer to _shortTapSubject, so the subscription must not outlive
// this object.
void DragHandler::OnDestroy() { _shortTapWiring.Dispose(); }

bool DragHandler::isIn() const {
  for (const auto& [id, p] : _pointers) {
    if (p.isIn && !p.ignored) return true;
  }
  return false;
}

DragHandler::PointerState* DragHandler::Follow(const ui::PointerEventData& e) {
  // A pointer seen for the first time gets a fresh state here: out, not ignored, position zero.
  PointerState& p = _pointers[e.pointerId];
  if (p.ignored) return nullptr;
  if (_pressed && *_pressed != e.pointerId) return nullptr;
  return &p;
}

void DragHandler::OnPointerDown(ui::PointerEventData& e) {
  PointerState& own = _pointers[e.pointerId];
  // A new press lifts an earlier ignore before the claim is tested again.
  own.ignored = false;
  if (_pressed && *_pressed != e.pointerId) {
    own.ignored = true;
    own.isIn = false;
    return;
  }
  _pressed = e.pointerId;
  _rawDown.OnNext(e.position);
  own.isIn = true;
  own.prevPos = e.position;
  _pointerDownSubject.OnNext(e.position);
  // Clearing after the move keeps the trail from drawing a streak from the last touch to this one.
  MoveTrail(e, true);
}

void DragHandler::OnPointerEnter(ui::PointerEventData& e) {
  if (PointerState* p = Follow(e)) p->isIn = true;
}

void DragHandler::OnPointerExit(ui::PointerEventData& e) {
  PointerState* p = Follow(e);
  if (!p) return;
  // A release after this sends no second end, because OnPointerUp stops when the pointer is out.
  p->isIn = false;
  _pointerUpSubject.OnNext(e.position - p->prevPos);
}

void DragHandler::OnInitializePotentialDrag(ui::PointerEventData& e) { e.useDragThreshold = false; }

void DragHandler::OnDrag(ui::PointerEventData& e) {
  PointerState* p = Follow(e);
  if (!p || !p->isIn) return;
  _dragSubject.OnNext(e.position - p->prevPos);
  p->prevPos = e.position;
  MoveTrail(e, false);
}

void DragHandler::OnPointerUp(ui::PointerEventData& e) {
  PointerState* p = Follow(e);
  if (!p) return;
  // The claim is dropped even when the finger lifts outside; otherwise every other pointer would
  // stay ignored.
  if (_pressed == e.pointerId) _pressed.reset();
  _rawUp.OnNext(e.position);
  if (!p->isIn) return;
  p->isIn = false;
  _pointerUpSubject.OnNext(e.position - p->prevPos);
  p->prevPos = e.position;
}

void DragHandler::MoveTrail(const ui::PointerEventData& e, bool clear) {
  TrailRenderer* trail = _trailRenderer.Get();
  if (!trail || !e.pointerCurrentRaycast.worldPosition) return;
  trail->transform().SetPosition(*e.pointerCurrentRaycast.worldPosition);
  if (clear) trail->Clear();
}

}  // namespace wc
