#pragma once
// The input surface of the game scene: turns its pointer events into four streams of screen vectors
// (pixels, x right, y up) and moves an optional finger trail through the world under the pointer.
//   OnTouchStart  the position of every pointer-down
//   OnTouchMove   position minus the last recorded position, for every drag while a pointer is in
//   OnTouchEnd    the same delta at a release while in, and at every pointer-exit
//   OnShortTap    the press position of a release within 200 ms and sqrt(2) px of the latest press
//
// Fingers: each pointer id has its own state (in or out, last recorded position), so no finger's delta is
// measured from another's position. The surface follows one finger at a time: a pointer that presses while
// another is down is ignored, it and all its events until it presses again, so a second finger neither
// moves the arm nor, when it lifts, ends the first finger's drags. Once the first finger is up, the next
// press is followed.
#include <map>
#include <optional>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/rx/Subject.h"
#include "engine/scene_io/FieldTable.h"
#include "engine/ui/PointerEvents.h"

namespace wc {

class TrailRenderer;

class DragHandler : public Behaviour,
                    public ui::IPointerDownHandler,
                    public ui::IPointerUpHandler,
                    public ui::IPointerEnterHandler,
                    public ui::IPointerExitHandler,
                    public ui::IInitializePotentialDragHandler,
                    public ui::IDragHandler {
 public:
  static constexpr double SHORT_TAP_MILLISECONDS = 200.0;
  static constexpr float SHORT_TAP_SQR_PIXELS = 2.0f;

  static void Fields(FieldTable<DragHandler>& t);

  rx::Observable<Vector2> OnTouchStart() const { return _pointerDownSubject.AsObservable(); }
  rx::Observable<Vector2> OnTouchMove() const { return _dragSubject.AsObservable(); }
  rx::Observable<Vector2> OnTouchEnd() const { return _pointerUpSubject.AsObservable(); }
  rx::Observable<Vector2> OnShortTap() const { return _shortTapSubject.AsObservable(); }

  void Awake() override;
  void OnDestroy() override;

  void OnPointerDown(ui::PointerEventData& e) override;
  void OnPointerUp(ui::PointerEventData& e) override;
  void OnPointerEnter(ui::PointerEventData& e) override;
  void OnPointerExit(ui::PointerEventData& e) override;
  // Drags start at the first movement: the arm should answer a finger's smallest motion.
  void OnInitializePotentialDrag(ui::PointerEventData& e) override;
  void OnDrag(ui::PointerEventData& e) override;

  // Whether the followed pointer (or a hovering one) is in.
  bool isIn() const;

  Ref<TrailRenderer> _trailRenderer;

 private:
  struct PointerState {
    bool isIn = false;
    Vector2 prevPos{0, 0};
    // Pressed while another pointer was down: ignored until it presses again.
    bool ignored = false;
  };
  // The state of the event's pointer, or nothing when its events are to be ignored.
  PointerState* Follow(const ui::PointerEventData& e);
  void MoveTrail(const ui::PointerEventData& e, bool clear);

  rx::Subject<Vector2> _pointerDownSubject;
  rx::Subject<Vector2> _dragSubject;
  rx::Subject<Vector2> _pointerUpSubject;
  rx::Subject<Vector2> _shortTapSubject;
  // Every raw press and release, whatever isIn says, for the short-tap test.
  rx::Subject<Vector2> _rawDown;
  rx::Subject<Vector2> _rawUp;
  rx::Subscription _shortTapWiring;
  std::map<int, PointerState> _pointers;
  // The pointer that is down on the surface.
  std::optional<int> _pressed;
};

}  // namespace wc
