#pragma once
// Base of everything the UI draws: a colour, whether it catches the pointer, and its geometry.
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/scene_io/FieldTable.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiMesh.h"

namespace wc::ui {

class Graphic : public Behaviour {
 public:
  Color color = Color::white();
  // False lets the pointer pass through to what lies below.
  bool raycastTarget = true;

  // Multiplies the colour; set by a button's pressed and hover looks.
  Color tint = Color::white();

  // Appends the graphic's quads for its rectangle `rect` (local units). `pixelsPerUnit` tells text how
  // finely to rasterise.
  virtual void Populate(UiMesh& mesh, const Rect& rect, float pixelsPerUnit) = 0;

  RectTransform* rectTransform() const { return gameObject().GetComponent<RectTransform>(); }
  Color drawColor() const { return color * tint; }

  template <class T>
  static void GraphicFields(FieldTable<T>& t) {
    t.Field("color", &Graphic::color);
    t.Field("raycastTarget", &Graphic::raycastTarget);
  }
};

}  // namespace wc::ui
