/*
 * Lays out the canvases, builds the frame's draw list and routes pointer input to handlers. A walk
 * over each canvas's object tree places rectangles, projects graphics to pixels and records
 * raycast targets in hits_, in draw order. Ray casts read hits_ backwards, so the topmost element
 * comes first. Input depends on a current hits_, which is why a layout without drawing precedes
 * each event. Route then updates the per-pointer state kept in pointers_ and passes it to Press,
 * MoveAndDrag or Release, which call the handlers.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/core/ComponentCast.h"
#include "engine/core/Context.h"
#include "engine/core/HookGuard.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FontAtlas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace wc::ui {

// ---------------------------------------------------------------- event dispatch helpers
namespace {

// A Behaviour must itself be enabled; other components only need an active object.
bool ShouldSendTo(Component& c) {
  if (c.IsMarkedForDestroy()) return false;
  if (auto* b = ComponentCast<Behaviour>(&c)) return b->isActiveAndEnabled();
  return c.gameObject().activeInHierarchy();
}

// Uses the same liveness test as Execute, so an object whose only handler is disabled does not
// stop the search in GetEventHandler, which goes on to its parent.
template <class I>
bool CanHandle(GameObject* go) {
  if (!go) return false;
  for (auto& c : go->components()) {
    if (ComponentCast<I>(c.get()) && ShouldSendTo(*c)) return true;
  }
  return false;
}

// Calls every live handler of I on the object; true when there was one.
template <class I, class F>
bool Execute(GameObject* go, F&& call) {
  if (!go) return false;
  // References are gathered before any call because a handler may add or destroy components while
  // the list is being walked. Liveness is tested again just before each call, so a component
  // disabled by an earlier handler is skipped.
  std::vector<Ref<Component>> targets;
  for (auto& c : go->components()) {
    if (ComponentCast<I>(c.get())) targets.emplace_back(c.get());
  }
  bool handled = false;
  for (auto& ref : targets) {
    Component* c = ref.Get();
    if (!c || !ShouldSendTo(*c)) continue;
    // A handler that fails (a save write in a button's click) is logged; the pointer's state stays whole.
    Component& target = *c;
    engine_detail::Guarded(target, "pointer event", [&] { call(*ComponentCast<I>(&target)); });
    handled = true;
  }
  return handled;
}

// Climbs from the object itself to the nearest ancestor that can handle I. A press on a plain
// label thus reaches the clickable object above it.
template <class I>
GameObject* GetEventHandler(GameObject* go) {
  for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent()) {
    if (CanHandle<I>(&t->gameObject())) return &t->gameObject();
  }
  return nullptr;
}

template <class I, class F>
GameObject* ExecuteHierarchy(GameObject* go, F&& call) {
  GameObject* handler = GetEventHandler<I>(go);
  if (handler) Execute<I>(handler, call);
  return handler;
}

// The outer loop climbs from a, so the first match is the closest shared ancestor; it can be a or
// b itself. Objects in separate trees give null.
GameObject* FindCommonRoot(GameObject* a, GameObject* b) {
  if (!a || !b) return nullptr;
  for (Transform* x = &a->transform(); x; x = x->parent()) {
    for (Transform* y = &b->transform(); y; y = y->parent()) {
      if (x == y) return &x->gameObject();
    }
  }
  return nullptr;
}

// A point is inside a convex quad when it lies on the same side of all four edges. Either winding
// works, so mirrored elements are hit too, and a point on an edge counts as inside. For the unit
// square, (2, 0.5) gives +0.5 on the bottom edge and -1 on the right edge, so it is outside.
bool PointInQuad(Vector2 p, const Vector2 (&q)[4]) {
  bool pos = false, neg = false;
  for (int i = 0; i < 4; ++i) {
    Vector2 a = q[i], b = q[(i + 1) % 4];
    float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    if (cross > 0) pos = true;
    if (cross < 0) neg = true;
  }
  return !(pos && neg);
}

}  // namespace

// ---------------------------------------------------------------- set-up

void UiSystem::SetScreenSize(int width, int height) {
  // A refused size leaves the previous one in force.
  if (width <= 0 || height <= 0 || width > 65536 || height > 65536) {
    Log::Warning("ui: ignoring screen size " + std::to_string(width) + "x" + std::to_string(height));
    return;
  }
  screen_ = {static_cast<float>(width), static_cast<float>(height)};
  screenSetExplicitly_ = true;
}

// A context may have no Engine; time then stands at 0.
double UiSystem::Now() const { return Context::HasInCurrent<Engine>() ? Context::Current().Get<Engine>().unscaledFrameTime() : 0.0; }

void UiSystem::RegisterCanvas(Canvas& c) {
  // Registering twice is harmless; a second entry would lay out and draw the canvas twice.
  for (auto& r : canvases_) {
    if (r.Get() == &c) return;
  }
  canvases_.emplace_back(&c);
}

void UiSystem::UnregisterCanvas(Canvas& c) {
  std::erase_if(canvases_, [&c](const Ref<Canvas>& r) { return r.Get() == &c || r.IsEmpty(); });
}

// Drops press, hover and drag state without sending up, exit or end-drag events.
void UiSystem::ForgetPointers() { pointers_.clear(); }

void UiSystem::ResetPointers() {
  pointers_.clear();
  PointerInput::Clear();
}

// Returns to the state before any canvas or camera was set. frame_ is left alone, so draw list
// numbers keep rising across a reset.
void UiSystem::Reset() {
  ResetPointers();
  canvases_.clear();
  hits_.clear();
  drawList_.Clear();
  raycaster_ = nullptr;
  mainCamera_ = nullptr;
  dragThreshold_ = 10.0f;
  screen_ = {540, 960};
  screenSetExplicitly_ = false;
}

// ---------------------------------------------------------------- layout and drawing

std::vector<Canvas*> UiSystem::SortedCanvases() {
  std::erase_if(canvases_, [](const Ref<Canvas>& r) { return r.IsEmpty(); });
  std::vector<Canvas*> out;
  for (auto& r : canvases_) {
    Canvas* c = r.Get();
    // Nested canvases are left out because the walk from their root canvas reaches them.
    if (c && !c->IsMarkedForDestroy() && c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
  }
  // Camera canvases come before overlays whatever their sortingOrder: a camera canvas of order 5
  // is drawn before an overlay of order 0. The stable sort keeps registration order among equals.
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
    bool ao = a->IsOverlay(), bo = b->IsOverlay();
    if (ao != bo) return !ao;
    return a->sortingOrder < b->sortingOrder;
  });
  return out;
}

// hits_ is rebuilt on each call, while the draw list and its frame number change only when drawing
// is asked for. A layout made for input therefore leaves the last draw list intact.
void UiSystem::Layout(bool buildDrawList) {
  if (buildDrawList) {
    drawList_.Clear();
    drawList_.screenSize = screen_;
    drawList_.frame = ++frame_;
  }
  hits_.clear();
  for (Canvas* c : SortedCanvases()) LayoutCanvas(*c, buildDrawList);
  // Text asks the atlas for glyphs during the walk, so the commit waits until the last canvas has
  // been visited.
  if (buildDrawList) Context::Current().Get<FontAtlas>().Commit();
}

Vector2 UiSystem::ToScreen(const Canvas& canvas, Vector3 world) const {
  // An overlay canvas's world units are already pixels.
  if (canvas.IsOverlay()) return {world.x, world.y};
  Vector3 s = canvas.camera()->WorldToScreenPoint(world);
  return {s.x, s.y};
}

void UiSystem::LayoutCanvas(Canvas& canvas, bool buildDrawList) {
  // The root is placed before its tree is walked; passing isRoot as true then keeps Visit from
  // laying it out again in the empty parent rectangle.
  canvas.PlaceRoot();
  GameObject& go = canvas.gameObject();
  Transform* parent = go.transform().parent();
  Matrix4x4 parentWorld = parent ? parent->localToWorldMatrix() : Matrix4x4::identity();
  // Asked once per canvas, not per object: the answer looks through the camera object's components.
  const ScreenProjector* cam = canvas.IsOverlay() ? nullptr : canvas.camera();
  Visit(go, parentWorld, Rect{}, true, cam, buildDrawList);
}

void UiSystem::Visit(GameObject& object, const Matrix4x4& parentWorld, const Rect& parentRect, bool isRoot,
                     const ScreenProjector* cam, bool buildDrawList) {
  // Skips the whole subtree, which thus gets neither quads nor hit entries.
  if (!object.activeSelf() || object.IsMarkedForDestroy()) return;
  RectTransform* rt = object.GetComponent<RectTransform>();
  // Done before the matrix and rectangle below are read, so both reflect this pass and the
  // children inherit current values.
  if (rt && !isRoot) rt->LayoutIn(parentRect);
  Transform& t = object.transform();
  Matrix4x4 world = parentWorld * Matrix4x4::TRS(t.localPosition(), t.localRotation(), t.localScale());
  Rect r = rt ? rt->rect() : Rect{};

  const bool overlay = cam == nullptr;
  // inFront is only ever cleared, never set. The caller starts it at true and can project several
  // points with it; one point at or behind the camera plane is enough to turn it false.
  auto project = [&](Vector2 local, bool& inFront) {
    Vector3 w = world.MultiplyPoint3x4({local.x, local.y, 0});
    if (overlay) return Vector2{w.x, w.y};
    Vector3 s = cam->WorldToScreenPoint(w);
    if (s.z <= 0) inFront = false;
    return Vector2{s.x, s.y};
  };

  for (auto& comp : object.components()) {
    auto* g = ComponentCast<Graphic>(comp.get());
    if (!g || comp->IsMarkedForDestroy() || !g->enabled()) continue;
    if (buildDrawList) {
      bool ok = true;
      // Measures how many pixels one local unit covers along each axis and keeps the larger. Under
      // an overlay scale of 2, (1, 0) lands two pixels from the origin, so ppu is 2 and a 14-unit
      // font is rasterised at 28 pixels.
      Vector2 o = project({0, 0}, ok), ox = project({1, 0}, ok), oy = project({0, 1}, ok);
      float ppu = std::max((ox - o).magnitude(), (oy - o).magnitude());
      scratch_.Clear();
      // A graphic behind the camera or scaled to nearly nothing is not populated; scratch_ was
      // just cleared, so it adds no quads.
      if (ok && ppu > 1e-6f) g->Populate(scratch_, r, ppu);
      for (UiQuad& q : scratch_.quads) {
        bool front = true;
        for (UiVertex& v : q.v) v.position = project(v.position, front);
        // A quad with any corner behind the camera is dropped whole, since its projected corners
        // would not form a valid shape.
        if (front) drawList_.quads.push_back(q);
      }
    }
    // The target is the full rectangle, not the drawn quads, so transparent parts also catch the
    // pointer. Corners go round the rectangle in order, as PointInQuad needs.
    if (g->raycastTarget) {
      HitEntry h;
      h.object = Ref<GameObject>(&object);
      h.usable = true;
      h.corners[0] = project({r.xMin(), r.yMin()}, h.usable);
      h.corners[1] = project({r.xMax(), r.yMin()}, h.usable);
      h.corners[2] = project({r.xMax(), r.yMax()}, h.usable);
      h.corners[3] = project({r.xMin(), r.yMax()}, h.usable);
      h.camera = cam;
      h.world = world;
      h.overlay = overlay;
      hits_.push_back(h);
    }
  }
  if (!buildDrawList) {
    // Nothing but layout ran here (no graphic's Populate, which is user code): the children are as they were.
    for (Transform* child : t.children()) Visit(child->gameObject(), world, r, false, cam, buildDrawList);
    return;
  }
  // Children may be added or removed by nothing here, but copy anyway: graphics' Populate is user code.
  std::vector<Transform*> children = t.children();
  for (Transform* child : children) Visit(child->gameObject(), world, r, false, cam, buildDrawList);
}

// ---------------------------------------------------------------- ray casts

std::vector<RaycastResult> UiSystem::RaycastAll(Vector2 screen) {
  std::vector<RaycastResult> out;
  // Later entries were drawn over earlier ones, so reading backwards puts the topmost hit first,
  // which Raycast relies on. Objects destroyed or hidden since the layout are filtered out here.
  for (auto it = hits_.rbegin(); it != hits_.rend(); ++it) {
    const HitEntry& h = *it;
    GameObject* go = h.object.Get();
    if (!go || !h.usable || !go->activeInHierarchy() || !PointInQuad(screen, h.corners)) continue;
    RaycastResult r;
    r.gameObject = h.object;
    r.screenPosition = screen;
    if (h.camera) {
      Ray ray = h.camera->ScreenPointToRay(screen);
      Vector3 p0 = h.world.MultiplyPoint3x4({0, 0, 0});
      Vector3 n = h.world.MultiplyVector({0, 0, 1}).normalized();
      // Intersects the pointer's ray with the element's plane. With the plane at z = 10, facing
      // along z, and a ray from the origin along +z, d is 10 / 1 = 10. A nearly parallel ray, or a
      // plane behind the ray's origin, still counts as a hit but leaves the default world position
      // and distance.
      float denom = Vector3::Dot(ray.direction, n);
      if (std::fabs(denom) > 1e-6f) {
        float d = Vector3::Dot(p0 - ray.origin, n) / denom;
        if (d >= 0) {
          r.worldPosition = ray.GetPoint(d);
          r.distance = d;
        }
      }
    } else if (raycaster_) {
      // An overlay has no place in the 3D scene, so the world position is what the scene raycaster
      // finds under the same pixel, if both it and a main camera exist.
      if (const ScreenProjector* main = MainCamera()) r.worldPosition = raycaster_(main->ScreenPointToRay(screen));
    }
    out.push_back(std::move(r));
  }
  return out;
}

RaycastResult UiSystem::Raycast(Vector2 screen) {
  auto all = RaycastAll(screen);
  return all.empty() ? RaycastResult{} : all.front();
}

// ---------------------------------------------------------------- routing

void UiSystem::ProcessPointerEvents() {
  std::vector<PointerInputEvent> events = PointerInput::TakeQueued();
  for (const PointerInputEvent& e : events) {
    // Handlers of the previous event may have moved, shown or hidden elements.
    Layout(false);
    Route(e);
  }
}

void UiSystem::UpdateRaycast(PointerState& p, Vector2 pos) {
  // The delta has to be taken before the old position is overwritten.
  p.data.delta = pos - p.data.position;
  p.data.position = pos;
  p.data.pointerCurrentRaycast = Raycast(pos);
}

void UiSystem::Route(const PointerInputEvent& e) {
  // Fingers have ids from 0 up; a negative id is a pointer that can hover.
  bool touch = e.id >= 0;
  auto it = pointers_.find(e.id);
  switch (e.action) {
    case PointerAction::Down: {
      PointerState& p = pointers_[e.id];
      p.data.pointerId = e.id;
      if (p.pressed) Release(p, true);  // a second press without a release: end the first one quietly
      if (touch) p.data.position = e.position;  // a finger has no earlier position
      UpdateRaycast(p, e.position);
      Press(p);
      break;
    }
    case PointerAction::Move: {
      if (it == pointers_.end()) {
        if (touch) return;  // fingers do not hover
        it = pointers_.emplace(e.id, PointerState{}).first;
        it->second.data.pointerId = e.id;
        // Starting at the event's own position makes the first delta zero instead of a jump from
        // the origin.
        it->second.data.position = e.position;
      }
      PointerState& p = it->second;
      if (touch && !p.pressed) return;
      UpdateRaycast(p, e.position);
      MoveAndDrag(p);
      break;
    }
    case PointerAction::Up:
    case PointerAction::Cancel: {
      // An up or cancel without a matching press is ignored, so handlers get no stray up events.
      if (it == pointers_.end() || !it->second.pressed) return;
      PointerState& p = it->second;
      // A cancel keeps the last known position.
      UpdateRaycast(p, e.action == PointerAction::Up ? e.position : p.data.position);
      Release(p, e.action == PointerAction::Cancel);
      // A finger's state ends with its touch, while a hovering pointer keeps its entry and with it
      // the hover chain.
      if (touch) pointers_.erase(e.id);
      break;
    }
  }
}

// Moves the hover from the old object to newEnter, sending exits upwards from the old one and then
// enters upwards from the new one, both stopping below their common ancestor. Going from A/B to
// A/C exits B and enters C, while A hears nothing.
void UiSystem::HandleEnterExit(PointerState& p, GameObject* newEnter) {
  PointerEventData& d = p.data;
  auto exit = [&d](GameObject* go) { Execute<IPointerExitHandler>(go, [&d](IPointerExitHandler& h) { h.OnPointerExit(d); }); };
  auto enter = [&d](GameObject* go) { Execute<IPointerEnterHandler>(go, [&d](IPointerEnterHandler& h) { h.OnPointerEnter(d); }); };
  GameObject* current = d.pointerEnter.Get();
  if (!newEnter || !current) {
    // Also taken when the old object has been destroyed: its surviving ancestors are known only
    // from p.hovered, and they still get their exits. The list is emptied before any handler runs.
    auto hovered = std::move(p.hovered);
    p.hovered.clear();
    for (auto& h : hovered) exit(h.Get());
    if (!newEnter) {
      d.pointerEnter = {};
      return;
    }
    current = nullptr;
  }
  if (current == newEnter) return;
  GameObject* common = FindCommonRoot(current, newEnter);
  if (current) {
    for (Transform* t = &current->transform(); t; t = t->parent()) {
      if (common && &common->transform() == t) break;
      GameObject* go = &t->gameObject();
      exit(go);
      std::erase_if(p.hovered, [go](const Ref<GameObject>& r) { return r.Get() == go || r.IsEmpty(); });
    }
  }
  d.pointerEnter = Ref<GameObject>(newEnter);
  // Enter handlers may destroy things; walk a snapshot of the chain.
  std::vector<Ref<GameObject>> chain;
  for (Transform* t = &newEnter->transform(); t && &t->gameObject() != common; t = t->parent()) chain.emplace_back(&t->gameObject());
  for (auto& r : chain) {
    if (GameObject* go = r.Get()) {
      enter(go);
      p.hovered.push_back(r);
    }
  }
}

void UiSystem::Press(PointerState& p) {
  PointerEventData& d = p.data;
  d.eligibleForClick = true;
  d.delta = {};
  d.dragging = false;
  // Reset for each press, ahead of the handlers below.
  d.useDragThreshold = true;
  d.pressPosition = d.position;
  d.pointerPressRaycast = d.pointerCurrentRaycast;
  GameObject* over = d.pointerCurrentRaycast.gameObject.Get();
  if (d.pointerEnter.Get() != over) HandleEnterExit(p, over);
  over = d.pointerCurrentRaycast.gameObject.Get();  // an enter handler may have destroyed it

  GameObject* pressed = ExecuteHierarchy<IPointerDownHandler>(over, [&d](IPointerDownHandler& h) { h.OnPointerDown(d); });
  over = d.pointerCurrentRaycast.gameObject.Get();
  // With no down handler, the click handler becomes the pressed object, so Release has something
  // to compare against.
  if (!pressed) pressed = GetEventHandler<IPointerClickHandler>(over);
  double now = Now();
  if (pressed && pressed == d.pointerPress.Get() && now - d.clickTime < 0.3) ++d.clickCount;
  else d.clickCount = 1;
  d.clickTime = now;
  d.pointerPress = Ref<GameObject>(pressed);
  d.rawPointerPress = Ref<GameObject>(over);
  // Looked up separately from the press, so a button inside a draggable list can be pressed while
  // the list stands ready to be dragged.
  d.pointerDrag = Ref<GameObject>(GetEventHandler<IDragHandler>(over));
  if (GameObject* drag = d.pointerDrag.Get()) {
    Execute<IInitializePotentialDragHandler>(drag, [&d](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(d); });
  }
  p.pressed = true;
}

void UiSystem::Release(PointerState& p, bool cancelled) {
  PointerEventData& d = p.data;
  Execute<IPointerUpHandler>(d.pointerPress.Get(), [&d](IPointerUpHandler& h) { h.OnPointerUp(d); });
  GameObject* over = d.pointerCurrentRaycast.gameObject.Get();
  GameObject* clickHandler = GetEventHandler<IPointerClickHandler>(over);
  GameObject* pressed = d.pointerPress.Get();
  // A click needs the pressed object to be the one that would receive a click at the release
  // point. Pressing, sliding off and letting go sends only the up event, as does a cancel.
  if (!cancelled && pressed && pressed == clickHandler && d.eligibleForClick) {
    Execute<IPointerClickHandler>(pressed, [&d](IPointerClickHandler& h) { h.OnPointerClick(d); });
  }
  d.eligibleForClick = false;
  d.pointerPress = {};
  d.rawPointerPress = {};
  if (d.dragging) Execute<IEndDragHandler>(d.pointerDrag.Get(), [&d](IEndDragHandler& h) { h.OnEndDrag(d); });
  d.dragging = false;
  d.pointerDrag = {};
  p.pressed = false;
  if (d.IsTouch()) {
    // A lifted finger leaves whatever it was over.
    ExecuteHierarchy<IPointerExitHandler>(d.pointerEnter.Get(), [&d](IPointerExitHandler& h) { h.OnPointerExit(d); });
    d.pointerEnter = {};
    p.hovered.clear();
  } else {
    over = d.pointerCurrentRaycast.gameObject.Get();
    // The raycast was refreshed for the release but the hover was not. If they differ, the whole
    // old chain is exited and the new one entered from scratch.
    if (over != d.pointerEnter.Get()) {
      HandleEnterExit(p, nullptr);
      HandleEnterExit(p, over);
    }
  }
}

void UiSystem::MoveAndDrag(PointerState& p) {
  PointerEventData& d = p.data;
  HandleEnterExit(p, d.pointerCurrentRaycast.gameObject.Get());
  // Hover is updated with or without a press; dragging needs both a press and real movement.
  if (!p.pressed || d.delta.sqrMagnitude() == 0) return;
  GameObject* drag = d.pointerDrag.Get();
  if (!drag) return;
  if (!d.dragging) {
    // Compares squares to avoid a root. With a threshold of 10, a move of (6, 8) gives 36 + 64 =
    // 100 and starts the drag.
    bool start = !d.useDragThreshold || (d.pressPosition - d.position).sqrMagnitude() >= dragThreshold_ * dragThreshold_;
    if (!start) return;
    Execute<IBeginDragHandler>(drag, [&d](IBeginDragHandler& h) { h.OnBeginDrag(d); });
    d.dragging = true;
  }
  // When the dragged object is not the pressed one, the press ends here: the pressed object gets
  // its up event and no click can follow. An object that is both keeps its press and may still be
  // clicked.
  if (d.pointerPress.Get() != d.pointerDrag.Get()) {
    Execute<IPointerUpHandler>(d.pointerPress.Get(), [&d](IPointerUpHandler& h) { h.OnPointerUp(d); });
    d.eligibleForClick = false;
    d.pointerPress = {};
    d.rawPointerPress = {};
  }
  // Read again through the reference, since a begin-drag handler may have destroyed the object.
  Execute<IDragHandler>(d.pointerDrag.Get(), [&d](IDragHandler& h) { h.OnDrag(d); });
}

// ---------------------------------------------------------------- module

void UiModule::PollEvents() { Context::Current().Get<UiSystem>().ProcessPointerEvents(); }
void UiModule::BeforeRender() { Context::Current().Get<UiSystem>().Layout(buildDrawList_); }
void UiModule::OnSceneLoaded(Scene& /*scene*/) {
  // Pressed and hovered objects of the old scene are gone; input queued for the next frame stays.
  Context::Current().Get<UiSystem>().ForgetPointers();
  // Refills hits_ from the new scene, so ray casts made before the first render find its objects.
  Context::Current().Get<UiSystem>().Layout(false);
}

}  // namespace wc::ui
