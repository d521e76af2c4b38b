#pragma once
// The root of a UI tree. A screen-overlay canvas spans the window and draws above the 3D scene; its world
// units are screen pixels (the canvas sits at the window's centre, scaled by the scale factor). A camera
// canvas is placed `planeDistance` in front of its camera so that it fills the view; its children are in
// world space and reach the screen through that camera. Without a camera it behaves as an overlay. A
// world-space canvas stays where its Transform puts it and is seen through its camera.
#include <string>
#include <utility>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/ScreenProjector.h"
#include "engine/scene_io/FieldTable.h"
#include "engine/ui/Rect.h"

namespace wc::ui {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas final : public Behaviour {
 public:
  static void Fields(FieldTable<Canvas>& t);

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  // The object whose component implements ScreenProjector (the renderer's camera).
  Ref<GameObject> worldCamera;
  float planeDistance = 100.0f;
  // Higher draws above and receives the pointer first; overlays are always above camera canvases.
  int sortingOrder = 0;

  // The camera used for screen conversions: the assigned one, or null (overlay, or none assigned).
  const ScreenProjector* camera() const;
  // Lets code (and tests) hand in a projector that is not a scene component; it must outlive the canvas.
  void SetProjector(const ScreenProjector* projector) { projector_ = projector; }
  // Draws as an overlay: overlay mode, or a camera canvas with no camera.
  bool IsOverlay() const;

  // The scale from canvas units to screen pixels (from the CanvasScaler, else 1).
  float scaleFactor() const;
  bool isRootCanvas() const;
  // The canvas's own rectangle transform (added when missing).
  class RectTransform& rectTransform();

  // Sizes and places the root rectangle for the current screen.
  void PlaceRoot();

  void Awake() override;
  void OnDestroy() override;

 private:
  const ScreenProjector* projector_ = nullptr;
};

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
// MatchWidthOrHeight: a weighted geometric mean of the width and height ratios (match 0 follows the width, 1
// the height). Shrink: the smaller ratio, so the whole reference rectangle fits on the screen and the canvas
// grows past it in the other direction. Expand: the larger ratio.
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

// Scales a canvas so a layout made for the reference resolution holds on any window.
class CanvasScaler final : public Behaviour {
 public:
  static void Fields(FieldTable<CanvasScaler>& t);

  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  Vector2 referenceResolution{1080, 1920};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 0.0f;
  float scaleFactor = 1.0f;  // for ConstantPixelSize

  float ComputeScale(Vector2 screen) const;
};

}  // namespace wc::ui

namespace wc {
template <>
struct EnumNames<ui::RenderMode> {
  static constexpr std::pair<const char*, ui::RenderMode> values[] = {
      {"ScreenSpaceOverlay", ui::RenderMode::ScreenSpaceOverlay},
      {"ScreenSpaceCamera", ui::RenderMode::ScreenSpaceCamera},
      {"WorldSpace", ui::RenderMode::WorldSpace}};
};
template <>
struct EnumNames<ui::ScreenMatchMode> {
  static constexpr std::pair<const char*, ui::ScreenMatchMode> values[] = {
      {"MatchWidthOrHeight", ui::ScreenMatchMode::MatchWidthOrHeight},
      {"Expand", ui::ScreenMatchMode::Expand},
      {"Shrink", ui::ScreenMatchMode::Shrink}};
};
template <>
struct EnumNames<ui::ScaleMode> {
  static constexpr std::pair<const char*, ui::ScaleMode> values[] = {
      {"ConstantPixelSize", ui::ScaleMode::ConstantPixelSize},
      {"ScaleWithScreenSize", ui::ScaleMode::ScaleWithScreenSize}};
};
}  // namespace wc
