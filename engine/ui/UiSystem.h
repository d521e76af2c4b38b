#pragma once
// The UI's per-frame work: lays out every canvas for the current screen, builds the draw list the renderer
// reads, keeps the hit list the pointer is tested against, and routes queued pointer input to elements.
//
// Order of canvases: camera and world canvases first, then overlays; within each, by sortingOrder, then
// by the order they woke. Within a canvas: depth first, a parent before its children, earlier
// siblings before later ones. Later draws above earlier and is hit first; the topmost element with
// raycastTarget takes the pointer whether or not it handles events, so a full-screen image above the game
// blocks what lies below it.
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/ScreenProjector.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/PointerInput.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiMesh.h"

namespace wc::ui {

class Canvas;
class Graphic;

class UiSystem {
 public:
  // One per context, made the first time it is asked for.
  using CreatedOnFirstUse = void;

  // The window's size in pixels (headless: the "ui.screen_width" x "ui.screen_height" settings, 540x960).
  void SetScreenSize(int width, int height);
  Vector2 ScreenSize() const { return screen_; }

  // Fills the world position of pointer events over overlay canvases (physics ray casts); optional.
  void SetWorldRaycaster(std::function<std::optional<Vector3>(const Ray&)> raycaster) { raycaster_ = std::move(raycaster); }
  // The main camera, for overlay canvases' world conversions and the world raycaster; optional.
  void SetMainCamera(std::function<const ScreenProjector*()> mainCamera) { mainCamera_ = std::move(mainCamera); }
  const ScreenProjector* MainCamera() const { return mainCamera_ ? mainCamera_() : nullptr; }
  // Distance in pixels a pressed pointer must travel before drag events start (Unity's default, 10).
  void SetDragThreshold(float pixels) { dragThreshold_ = pixels < 0 ? 0 : pixels; }
  float dragThreshold() const { return dragThreshold_; }

  // Lays out every canvas and rebuilds the hit list; with `buildDrawList` also the draw list.
  void Layout(bool buildDrawList);
  const UiDrawList& drawList() const { return drawList_; }

  // Routes every queued pointer event (PointerInput) in order.
  void ProcessPointerEvents();
  // The topmost element under a screen point (an invalid result when none).
  RaycastResult Raycast(Vector2 screen);
  std::vector<RaycastResult> RaycastAll(Vector2 screen);

  // Forgets pointer state (scene changes); ResetPointers also drops queued input (tests).
  void ForgetPointers();
  void ResetPointers();
  // Everything back to start-up state (tests).
  void Reset();

  void RegisterCanvas(Canvas& c);
  void UnregisterCanvas(Canvas& c);

  // Time source for click timing; defaults to the engine's unscaled frame time.
  double Now() const;

 private:
  struct HitEntry {
    Ref<GameObject> object;
    Vector2 corners[4];  // screen, counter-clockwise from bottom-left
    bool usable;         // all corners in front of the camera
    const ScreenProjector* camera;  // null for overlays
    Matrix4x4 world;     // element's local-to-world, for the plane hit
    bool overlay;
  };
  struct PointerState {
    PointerEventData data;
    bool pressed = false;
    std::vector<Ref<GameObject>> hovered;
  };

  std::vector<Canvas*> SortedCanvases();
  void LayoutCanvas(Canvas& canvas, bool buildDrawList);
  // `cam` projects the canvas's world-space graphics; null for an overlay canvas.
  void Visit(GameObject& object, const Matrix4x4& parentWorld, const Rect& parentRect, bool isRoot,
             const ScreenProjector* cam, bool buildDrawList);
  Vector2 ToScreen(const Canvas& canvas, Vector3 world) const;

  void Route(const PointerInputEvent& e);
  void UpdateRaycast(PointerState& p, Vector2 pos);
  void HandleEnterExit(PointerState& p, GameObject* newEnter);
  void Press(PointerState& p);
  void Release(PointerState& p, bool cancelled);
  void MoveAndDrag(PointerState& p);

  Vector2 screen_{540, 960};
  bool screenSetExplicitly_ = false;
  std::function<std::optional<Vector3>(const Ray&)> raycaster_;
  std::function<const ScreenProjector*()> mainCamera_;
  float dragThreshold_ = 10.0f;
  UiDrawList drawList_;
  std::vector<HitEntry> hits_;
  std::vector<Ref<Canvas>> canvases_;
  std::map<int, PointerState> pointers_;
  UiMesh scratch_;
  std::uint64_t frame_ = 0;
};

// Hooks the UI into the frame: pointer routing at PollEvents, layout and the draw list at BeforeRender.
class UiModule final : public EngineModule {
 public:
  // With nothing to draw it (a headless run) the draw list is not built; layout and hit areas still are.
  explicit UiModule(bool buildDrawList = true) : buildDrawList_(buildDrawList) {}
  void PollEvents() override;
  void BeforeRender() override;
  void OnSceneLoaded(Scene& scene) override;

 private:
  bool buildDrawList_;
};

}  // namespace wc::ui
