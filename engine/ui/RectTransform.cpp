/*
 * Turns anchors, pivot, anchored position and size delta into a size and a Transform local
 * position, and reads outside moves of the Transform back into the anchored position. LayoutChain
 * climbs to the topmost rectangle first, then each level runs LayoutIn against its parent's fresh
 * rectangle. An outside move shows as a difference between the Transform and written_, so code
 * here that sets the local position must update written_ too.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace wc::ui {

void RectTransform::Fields(FieldTable<RectTransform>& t) {
  t.Field("anchorMin", &RectTransform::anchorMin_);
  t.Field("anchorMax", &RectTransform::anchorMax_);
  t.Field("pivot", &RectTransform::pivot_);
  // Clearing laidOut_ makes the next rect() lay out again with the new value.
  t.Setter<Vector2>("anchoredPosition", [](RectTransform& r, Vector2 v) { r.anchoredPosition_ = v; r.laidOut_ = false; });
  t.Field("sizeDelta", &RectTransform::sizeDelta_);
}

RectTransform* RectTransform::parentRect() const {
  Transform* p = transform().parent();
  return p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
}

// Finds the point the pivot's fraction of the way between the two anchors, in the parent's units.
// A parent with x -50 and width 100, anchors 0 and 1 and pivot 0.25 gives -50 + 100 * 0.25 = -25.
Vector2 RectTransform::AnchorReference(const Rect& parent) const {
  Vector2 aMin{parent.x + parent.width * anchorMin_.x, parent.y + parent.height * anchorMin_.y};
  Vector2 aMax{parent.x + parent.width * anchorMax_.x, parent.y + parent.height * anchorMax_.y};
  return {aMin.x + (aMax.x - aMin.x) * pivot_.x, aMin.y + (aMax.y - aMin.y) * pivot_.y};
}

void RectTransform::Awake() {
  written_ = transform().localPosition();
  awake_ = true;
}

void RectTransform::AdoptExternalMove() {
  // A move through the Transform since the last layout becomes the new anchored position.
  Vector3 lp = transform().localPosition();
  if (laidOut_ && !(lp == written_)) {
    Vector2 ref = AnchorReference(parentRect_);
    anchoredPosition_ = {lp.x - ref.x, lp.y - ref.y};
    written_ = lp;
  }
}

void RectTransform::LayoutIn(const Rect& parent) {
  if (!laidOut_ && awake_ && !(transform().localPosition() == written_)) {
    // Moved through the Transform after it woke but before its first layout (a coin placed as it is made):
    // that place, seen against the parent it is laid out in now, is the anchored position.
    Vector2 ref = AnchorReference(parent);
    Vector3 lp = transform().localPosition();
    anchoredPosition_ = {lp.x - ref.x, lp.y - ref.y};
  }
  // Must run before parentRect_ is replaced: a move is measured against the rectangle it was made
  // in, and a parent resized since then would distort the result.
  AdoptExternalMove();
  parentRect_ = parent;
  size_ = {parent.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
           parent.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
  // Only the size is computed for a canvas-driven rectangle; recording its present position keeps
  // that from being taken for an outside move.
  if (drivenByCanvas_) {
    laidOut_ = true;
    written_ = transform().localPosition();
    return;
  }
  Vector2 ref = AnchorReference(parent);
  Vector3 lp = transform().localPosition();
  Vector3 want{ref.x + anchoredPosition_.x, ref.y + anchoredPosition_.y, lp.z};
  if (!(want == lp)) transform().SetLocalPosition(want);
  written_ = want;
  laidOut_ = true;
}

void RectTransform::LayoutChain() {
  RectTransform* parent = parentRect();
  if (parent) {
    parent->LayoutChain();
    LayoutIn(parent->rect());
    return;
  }
  if (Canvas* canvas = gameObject().GetComponent<Canvas>()) {
    canvas->PlaceRoot();
    return;
  }
  // A rectangle outside any canvas lays out against an empty parent at its origin.
  LayoutIn(laidOut_ ? parentRect_ : Rect{});
}

void RectTransform::Relayout() {
  if (laidOut_) LayoutIn(parentRect_);
}

Vector2 RectTransform::anchoredPosition() {
  AdoptExternalMove();
  return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
  AdoptExternalMove();
  anchoredPosition_ = v;
  if (laidOut_) {
    LayoutIn(parentRect_);
  }
}

// Solves size = span + sizeDelta for sizeDelta: in a parent 200 wide with anchors 0 and 0.5, a
// size of 150 gives 150 - 100 = 50.
void RectTransform::SetSizeWithCurrentAnchors(bool horizontal, float size) {
  float span = horizontal ? parentRect_.width * (anchorMax_.x - anchorMin_.x)
                          : parentRect_.height * (anchorMax_.y - anchorMin_.y);
  if (horizontal) sizeDelta_.x = size - span;
  else sizeDelta_.y = size - span;
  Relayout();
}

Rect RectTransform::rect() {
  if (!laidOut_) LayoutChain();
  return {-pivot_.x * size_.x, -pivot_.y * size_.y, size_.x, size_.y};
}

void RectTransform::GetWorldCorners(Vector3 out[4]) {
  // rect() lays out only while laidOut_ is false, so the chain is refreshed here to pick up
  // ancestors that changed since.
  LayoutChain();
  Rect r = rect();
  Transform& t = transform();
  out[0] = t.TransformPoint({r.xMin(), r.yMin(), 0});
  out[1] = t.TransformPoint({r.xMin(), r.yMax(), 0});
  out[2] = t.TransformPoint({r.xMax(), r.yMax(), 0});
  out[3] = t.TransformPoint({r.xMax(), r.yMin(), 0});
}

}  // namespace wc::ui
