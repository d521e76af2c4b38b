#pragma once
// The referee of one level attempt. Every struck fish reports here: a strike on the target wins at once,
// the sixth strike without it loses. Each counted strike shows a message, each miss fills the bar; the decision
// is stored in ResultState, the transition plays 1.3 s later and the result scene loads 2 s later.
//
// Messages are copies of templates (assets/templates) made under `_msgParent`, at the template's own
// placement; the templates keep themselves inactive and their copies are activated once their text is set.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/scene_io/FieldTable.h"
#include "engine/scene_io/TemplateRef.h"

namespace wc {

class Fish;
class ProgressUI;

class FishAttackedObserver : public Behaviour {
 public:
  static constexpr int MAX_COUNT = 6;
  static constexpr float TRANSITION_DELAY = 1.3f;
  static constexpr float NEXT_SCENE_DELAY = 2.0f;
  static constexpr const char* NEXT_SCENE = "ResultScene";

  static void Fields(FieldTable<FishAttackedObserver>& t);


  void Start() override;

  void OnAttacked(bool isTarget);
  void DecideResult(bool success);
  void PlayTransition();
  void GoToNextScene();

  int currentCount() const { return _currentCount; }
  bool isDecided() const { return _isDecided; }

  std::vector<Ref<Fish>> _fishes;
  TemplateRef _msgOnNormalPref;  // its object carries a Text
  TemplateRef _msgOnTargetPref;  // its object carries a PerfectText
  Ref<Transform> _msgParent;
  Ref<ProgressUI> _fishCountProgress;

  const std::vector<std::string> _normalMsgs{"Wow!", "Nice!", "Good job!"};
  const std::vector<std::string> _targetMsgs{"Perfect!"};

 private:
  void ShowMessage(const TemplateRef& pref, const std::vector<std::string>& texts, bool perfect);

  int _currentCount = 0;
  bool _isDecided = false;
};

}  // namespace wc
