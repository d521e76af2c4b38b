#pragma once
// The rectangle of a UI element, laid out against its parent's rectangle: anchors (fractions of the parent),
// a pivot (fraction of its own rectangle), the anchored position (pivot relative to the anchor point) and
// the size delta (size beyond the anchors' span). It lives beside the object's Transform and keeps the
// Transform's local position in step: layout writes it, and a move made through the Transform (a tween, a
// script) is read back as a new anchored position.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/scene_io/FieldTable.h"
#include "engine/ui/Rect.h"

namespace wc::ui {

class RectTransform final : public Component {
 public:
  static void Fields(FieldTable<RectTransform>& t);
  // Remembers where the scene file put the element, so a move made before the first layout is kept.
  void Awake() override;

  Vector2 anchorMin() const { return anchorMin_; }
  Vector2 anchorMax() const { return anchorMax_; }
  Vector2 pivot() const { return pivot_; }
  Vector2 sizeDelta() const { return sizeDelta_; }
  void SetAnchorMin(Vector2 v) { anchorMin_ = v; Relayout(); }
  void SetAnchorMax(Vector2 v) { anchorMax_ = v; Relayout(); }
  void SetPivot(Vector2 v) { pivot_ = v; Relayout(); }
  void SetSizeDelta(Vector2 v) { sizeDelta_ = v; Relayout(); }
  void SetSizeWithCurrentAnchors(bool horizontal, float size);

  Vector2 anchoredPosition();
  void SetAnchoredPosition(Vector2 v);

  // Local rectangle relative to the pivot, in this element's units.
  Rect rect();
  // The four corners in world space: bottom-left, top-left, top-right, bottom-right.
  void GetWorldCorners(Vector3 out[4]);

  // Brings this element and its ancestors up to date with their parents' current rectangles.
  void LayoutChain();

  // The parent's RectTransform, if the parent has one.
  RectTransform* parentRect() const;

 private:
  friend class UiSystem;
  friend class Canvas;
  // Lays out against a parent rectangle (parent-local units), syncing the Transform.
  void LayoutIn(const Rect& parent);
  void Relayout();
  Vector2 AnchorReference(const Rect& parent) const;
  void AdoptExternalMove();

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 anchoredPosition_{0, 0};
  Vector2 sizeDelta_{100, 100};

  Rect parentRect_;       // the parent rectangle of the last layout
  Vector2 size_{100, 100};
  Vector3 written_{};     // the local position layout wrote last
  bool laidOut_ = false;
  bool awake_ = false;
  bool drivenByCanvas_ = false;  // a root canvas places its own rectangle
};

}  // namespace wc::ui
