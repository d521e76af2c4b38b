/*
 * Builds tweens that move one property of a transform, rectangle or graphic from its current value
 * to an end value. The public functions hand Make a getter and a setter, and Make wraps both so
 * that the target is looked up by id at each call. To then registers the tween with the manager.
 * The start value is read at the tween's startup, not at creation, so a delayed tween sets off
 * from wherever the target is by then.
 */
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/tween/Moves.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace wc::tween {
namespace {

// Values go through the target's id, never a held pointer, so a destroyed target is simply skipped.
template <class T>
T* Live(ObjectId id) {
  // The cast is unchecked, so the id must come from a T, as it does in Make. A failed lookup stays
  // null.
  return static_cast<T*>(Object::Lookup(id));
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
float Snap(float v) { return std::round(v); }
Vector2 Snap(Vector2 v) { return {std::round(v.x), std::round(v.y)}; }
Vector3 Snap(Vector3 v) { return {std::round(v.x), std::round(v.y), std::round(v.z)}; }
// Make's setter names Snap for whatever V it is given, so Color needs an overload although its
// channels are not rounded.
Color Snap(Color c) { return c; }

template <class V, class T, class Get, class Set>
Tween Make(T& target, V end, float duration, bool snapping, Get get, Set set) {
  ObjectId id = target.Id();
  Tween t = To<V>([id, get]() -> V {
                    T* o = Live<T>(id);
                    return o ? get(*o) : V{};
                  },
                  [id, set, snapping](V v) {
                    // Rounding touches just the value written, not the stored start and end, so no
                    // error builds up: from 0 to 10, a fraction of 0.26 writes 3 while the tween
                    // itself stays at 2.6.
                    if (T* o = Live<T>(id)) set(*o, snapping ? Snap(v) : v);
                  },
                  end, duration, &target);
  // Keep the tween alive only while the whole object is: a component can go before its object.
  t.SetLink(target.gameObject());
  return t;
}

}  // namespace

Tween DOMove(Transform& t, Vector3 end, float d, bool snapping) {
  return Make<Vector3>(t, end, d, snapping, [](Transform& x) { return x.position(); },
                       [](Transform& x, Vector3 v) { x.SetPosition(v); });
}
// The setter reads the position afresh and replaces x alone, so a DOMoveY on the same transform
// can run alongside without either undoing the other.
Tween DOMoveX(Transform& t, float end, float d, bool snapping) {
  return Make<float>(t, end, d, snapping, [](Transform& x) { return x.position().x; },
                     [](Transform& x, float v) { Vector3 p = x.position(); p.x = v; x.SetPosition(p); });
}
Tween DOMoveY(Transform& t, float end, float d, bool snapping) {
  return Make<float>(t, end, d, snapping, [](Transform& x) { return x.position().y; },
                     [](Transform& x, float v) { Vector3 p = x.position(); p.y = v; x.SetPosition(p); });
}
Tween DOLocalMove(Transform& t, Vector3 end, float d, bool snapping) {
  return Make<Vector3>(t, end, d, snapping, [](Transform& x) { return x.localPosition(); },
                       [](Transform& x, Vector3 v) { x.SetLocalPosition(v); });
}
Tween DOScale(Transform& t, Vector3 end, float d) {
  return Make<Vector3>(t, end, d, false, [](Transform& x) { return x.localScale(); },
                       [](Transform& x, Vector3 v) { x.SetLocalScale(v); });
}
// An uneven start becomes even over the tween: from (1, 2, 1) to 3, the halfway scale is (2, 2.5,
// 2).
Tween DOScale(Transform& t, float end, float d) { return DOScale(t, Vector3{end, end, end}, d); }

Tween DOAnchorPos(ui::RectTransform& r, Vector2 end, float d, bool snapping) {
  return Make<Vector2>(r, end, d, snapping, [](ui::RectTransform& x) { return x.anchoredPosition(); },
                       [](ui::RectTransform& x, Vector2 v) { x.SetAnchoredPosition(v); });
}
Tween DOAnchorPosX(ui::RectTransform& r, float end, float d, bool snapping) {
  return Make<float>(r, end, d, snapping, [](ui::RectTransform& x) { return x.anchoredPosition().x; },
                     [](ui::RectTransform& x, float v) { Vector2 p = x.anchoredPosition(); p.x = v; x.SetAnchoredPosition(p); });
}
Tween DOAnchorPosY(ui::RectTransform& r, float end, float d, bool snapping) {
  return Make<float>(r, end, d, snapping, [](ui::RectTransform& x) { return x.anchoredPosition().y; },
                     [](ui::RectTransform& x, float v) { Vector2 p = x.anchoredPosition(); p.y = v; x.SetAnchoredPosition(p); });
}

Tween DOColor(ui::Graphic& g, Color end, float d) {
  return Make<Color>(g, end, d, false, [](ui::Graphic& x) { return x.color; },
                     [](ui::Graphic& x, Color v) { x.color = v; });
}
// Writes alpha alone, so the colour can change meanwhile. DOColor writes alpha too; if both run on
// one graphic, the later write in the frame wins.
Tween DOFade(ui::Graphic& g, float endAlpha, float d) {
  return Make<float>(g, endAlpha, d, false, [](ui::Graphic& x) { return x.color.a; },
                     [](ui::Graphic& x, float v) { x.color.a = v; });
}
Tween DOFillAmount(ui::Image& img, float end, float d) {
  return Make<float>(img, end, d, false, [](ui::Image& x) { return x.fillAmount(); },
                     [](ui::Image& x, float v) { x.SetFillAmount(v); });
}

}  // namespace wc::tween
