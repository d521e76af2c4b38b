#pragma once
// Pointer events as UI elements receive them. A component takes an event by deriving from the matching
// handler interface; an event goes to the topmost element under the pointer and, for down, up, click and
// drag, bubbles up the parents to the first object with a handler. Enter and exit reach every object of
// the hovered chain that the pointer enters or leaves.
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace wc::ui {

// The mouse is pointer -1; touches count from 0, one per finger.
inline constexpr int kMousePointerId = -1;

struct RaycastResult {
  Ref<GameObject> gameObject;
  // Where the pointer's ray meets the element (camera and world canvases), or the world raycaster's hit
  // (overlay canvases, when the app installed one); empty when there is none.
  std::optional<Vector3> worldPosition;
  Vector2 screenPosition;
  float distance = 0;
  bool isValid() const { return static_cast<bool>(gameObject); }
};

struct PointerEventData {
  int pointerId = 0;
  Vector2 position;       // screen pixels, x right, y up
  Vector2 delta;          // since the previous event of this pointer
  Vector2 pressPosition;
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  Ref<GameObject> pointerEnter;
  Ref<GameObject> pointerPress;
  Ref<GameObject> rawPointerPress;
  Ref<GameObject> pointerDrag;
  bool dragging = false;
  bool eligibleForClick = false;
  bool useDragThreshold = true;
  int clickCount = 0;
  double clickTime = 0;

  bool IsTouch() const { return pointerId >= 0; }
  // The world point under the pointer now; (0,0,0) when nothing was hit.
  Vector3 worldPosition() const { return pointerCurrentRaycast.worldPosition.value_or(Vector3{}); }
};

class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& e) = 0;
};
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IInitializePotentialDragHandler {
 public:
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};

}  // namespace wc::ui
