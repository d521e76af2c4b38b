#pragma once
// A camera: perspective or orthographic, looking along its transform's forward (+z) axis. World-to-screen and
// screen-to-ray work in pixels of what it draws into (the screen, or its target texture), x right, y up, origin
// at the bottom-left; they work headless too, on the default screen size.
#include <array>
#include <memory>
#include <utility>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Registration.h"
#include "engine/core/ScreenProjector.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene_io/FieldTable.h"

namespace wc {

enum class CameraClearFlags { SolidColor, Depth, Nothing };

template <>
struct EnumNames<CameraClearFlags> {
  static constexpr std::array<std::pair<const char*, CameraClearFlags>, 3> values{
      {{"SolidColor", CameraClearFlags::SolidColor}, {"Depth", CameraClearFlags::Depth},
       {"Nothing", CameraClearFlags::Nothing}}};
};

class Camera final : public Behaviour, public ScreenProjector {
 public:
  bool orthographic = false;
  float fieldOfView = 60.0f;        // vertical, degrees
  float orthographicSize = 5.0f;    // half the view height, world units
  // The aspect (width / height) the scene was framed for; 0 for none. A view narrower than it keeps that
  // view's width and grows taller instead, so nothing framed at the sides leaves the picture; a wider one
  // keeps the height and extends to the sides, as any camera does.
  float referenceAspect = 0.0f;
  // Where a taller view grows: 0 keeps the reference view's bottom edge and extends upward (into the sky),
  // 0.5 both ways, 1 keeps its top edge.
  float verticalAnchor = 0.5f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  Color backgroundColor{0.53f, 0.81f, 0.92f, 1};
  CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
  int depth = 0;            // cameras draw from the lowest depth up
  int cullingMask = -1;     // layer bits drawn
  std::shared_ptr<RenderTexture> targetTexture;  // null draws to the screen

  // The first enabled camera tagged "MainCamera", or null.
  static Camera* main();

  Vector3 WorldToScreenPoint(Vector3 world) const override;
  Ray ScreenPointToRay(Vector2 screen) const override;
  Vector2 ScreenSize() const override;
  // The world point at `distance` in front of the camera under a screen point.
  Vector3 ScreenToWorldPoint(Vector3 screenAndDistance) const;
  float aspect() const;
  // The vertical field of view and half height in use, widened for a view narrower than referenceAspect.
  float effectiveFieldOfView() const;
  float effectiveOrthographicSize() const;

  // World to view: x right, y up, looking down -z (OpenGL's eye space).
  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 projectionMatrix() const;

  static void Fields(FieldTable<Camera>& t);

 private:
  // The view's vertical extent: half its height and its centre's offset from the optical axis, as tangents
  // for a perspective camera (world units for an orthographic one).
  struct Lens {
    float halfHeight;
    float centre;
  };
  Lens VerticalLens() const;

 public:

  // An enabled camera is in the renderer's lists.
  void OnEnable() override;
  void OnDisable() override;

 private:
  Registration drawn_;
};

}  // namespace wc
