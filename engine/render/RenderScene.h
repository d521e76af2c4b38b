#pragma once
// What there is to draw: cameras, mesh renderers, lights and camera-facing drawables join these lists when they
// are enabled and leave when disabled or destroyed (each holds the Registration it got), so a frame reads the
// lists instead of asking every component of every object what it is. A list keeps joining order; the scene
// pass puts it into the scenes' order (GameObject::sceneOrder) before drawing. Main thread only.
#include <vector>

#include "engine/core/Registration.h"

namespace wc {

class Camera;
class Light;
class MeshRenderer;
class WorldDrawable;

class RenderScene {
 public:
  using CreatedOnFirstUse = void;  // the lists of the running context; components join them from OnEnable
  Registration Add(Camera& camera);
  Registration Add(MeshRenderer& renderer);
  Registration Add(Light& light);
  Registration Add(WorldDrawable& drawable);

  const std::vector<Camera*>& cameras() const { return cameras_; }
  const std::vector<MeshRenderer*>& renderers() const { return renderers_; }
  const std::vector<Light*>& lights() const { return lights_; }
  const std::vector<WorldDrawable*>& drawables() const { return drawables_; }

 private:
  template <class T>
  static Registration Join(std::vector<T*>& list, T& item);

  std::vector<Camera*> cameras_;
  std::vector<MeshRenderer*> renderers_;
  std::vector<Light*> lights_;
  std::vector<WorldDrawable*> drawables_;
};

}  // namespace wc
