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
  _shortTapWiring = ups.WithLatestFrom(downs, [](const Stamped& up, const Stamped& down) { return Pair{up, down}; })
                        .Where([](const Pair& p) {
                          double ms = std::chrono::duration<double, std::milli>(p.up.Timestamp - p.down.Timestamp).count();
                          return ms <= SHORT_TAP_MILLISECONDS &&
                                 (p.up.Value - p.down.Value).sqrMagnitude() <= SHORT_TAP_SQR_PIXELS;
                        })
                        .Subscribe([taps](const Pair& p) { taps->OnNext(p.down.Value); });
}

void DragHandler::OnDestroy() { _shortTapWiring.Dispose(); }

void DragHandler::OnPointerDown(ui::PointerEventData& e) {
  _rawDown.OnNext(e.position);
  _isIn = true;
  _prevPos = e.position;
  _pointerDownSubject.OnNext(e.position);
  MoveTrail(e, true);
}

void DragHandler::OnPointerEnter(ui::PointerEventData&) { _isIn = true; }

void DragHandler::OnPointerExit(ui::PointerEventData& e) {
  _isIn = false;
  _pointerUpSubject.OnNext(e.position - _prevPos);
}

void DragHandler::OnInitializePotentialDrag(ui::PointerEventData& e) { e.useDragThreshold = false; }

void DragHandler::OnDrag(ui::PointerEventData& e) {
  if (!_isIn) return;
  _dragSubject.OnNext(e.position - _prevPos);
  _prevPos = e.position;
  MoveTrail(e, false);
}

void DragHandler::OnPointerUp(ui::PointerEventData& e) {
  _rawUp.OnNext(e.position);
  if (!_isIn) return;
  _isIn = false;
  _pointerUpSubject.OnNext(e.position - _prevPos);
  _prevPos = e.position;
}

void DragHandler::MoveTrail(const ui::PointerEventData& e, bool clear) {
  TrailRenderer* trail = _trailRenderer.Get();
  if (!trail || !e.pointerCurrentRaycast.worldPosition) return;
  trail->transform().SetPosition(*e.pointerCurrentRaycast.worldPosition);
  if (clear) trail->Clear();
}

}  // namespace wc
