#pragma once
// The overlay's motion. A tide rises over the old scene as the overlay goes up, holds while fish swim across
// it and the name bobs, and rolls on upward to uncover the new scene, timed to end as the overlay is hidden.
// Nothing on it ever stands still, so a scene change never reads as a frozen frame.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/scene_io/FieldTable.h"
#include "engine/ui/RectTransform.h"

namespace wc {

class SceneTransition;

class TransitionCurtain : public Behaviour {
 public:
  static void Fields(FieldTable<TransitionCurtain>& t);

  void OnEnable() override;
  void Update() override;

  // Where the tide stands, in canvas heights: -1 - overshoot below the screen, 0 covering it, 1 + overshoot
  // above it. Exposed for tests and screenshots.
  float TideOffset() const { return _offset; }

  Ref<SceneTransition> _transition;
  // Spans the canvas; its anchors move it. Its crests reach `overshoot` canvas heights beyond it.
  Ref<ui::RectTransform> _tide;
  // Children of the tide that cross it, each at its own height, alternately left and right.
  std::vector<Ref<ui::RectTransform>> _swimmers;
  // Children of the tide that rise through it, swaying.
  std::vector<Ref<ui::RectTransform>> _bubbles;
  Ref<ui::RectTransform> _title;

  float closeSeconds = 0.35f;
  float openSeconds = 0.5f;
  float overshoot = 0.06f;
  float swimSeconds = 2.2f;  // one crossing of the screen
  float bobHeight = 16.0f;   // canvas units
  float bobSeconds = 1.1f;
  float riseSeconds = 1.6f;  // one bubble's way up the screen

 private:
  void Place(float offset);
  void Animate();

  float _closing = 0;  // 0 at the overlay's first frame, 1 once the tide has covered the screen
  float _age = 0;
  float _offset = 0;
  std::vector<Vector2> _swimmerHome;
  std::vector<Vector2> _bubbleHome;
  Vector2 _titleHome{};
  bool _homesTaken = false;
};

}  // namespace wc
