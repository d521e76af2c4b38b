#pragma once
// The strike counter: an image whose fill shows strikes out of the limit, and/or a row of segments that
// light one by one, so the player can count the misses left. A newly lit segment pops; when the last one
// lights, the whole row flashes and shakes, and `_fullCue` (a message of the scene) is shown, so the losing
// strike has its moment before the scene changes.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/scene_io/FieldTable.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace wc {

class ProgressUI : public Behaviour {
 public:
  static void Fields(FieldTable<ProgressUI>& t);

  // A bar fills: the scene format cannot name an image's type (the key is the component's), so it is set here.
  void Awake() override;
  void Update() override;

  void SetProgress(float rate);
  float progress() const { return _rate; }
  // How many segments are lit: the rate rounded to whole segments.
  int litSegments() const { return _lit; }

  Ref<ui::Image> _bar;
  std::vector<Ref<ui::Image>> _segments;
  Color litColor{1.0f, 0.48f, 0.27f, 1};
  Color unlitColor{1, 1, 1, 0.25f};
  Color fullColor{0.9f, 0.12f, 0.1f, 1};
  Ref<GameObject> _fullCue;

 private:
  void Paint();

  float _rate = 0;
  int _lit = 0;
  float _popAge = -1;   // since the last segment lit; negative when none is popping
  float _fullAge = -1;  // since the row filled
  Vector2 _home{};
  bool _homeTaken = false;
  bool _shakeDone = false;
};

}  // namespace wc
