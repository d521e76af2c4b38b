#pragma once
// The scene's directional light: it shines along its transform's forward axis. The first enabled one lights
// the scene; with none the renderer uses a soft light from the upper left behind the camera.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Registration.h"
#include "engine/scene_io/FieldTable.h"

namespace wc {

class Light final : public Behaviour {
 public:
  Color color = Color::white();
  float intensity = 1.0f;
  Color ambientColor{0.45f, 0.47f, 0.55f, 1};

  static void Fields(FieldTable<Light>& t);

  // An enabled light is in the renderer's lists.
  void OnEnable() override;
  void OnDisable() override;

 private:
  Registration drawn_;
};

}  // namespace wc
