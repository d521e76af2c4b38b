#include "game/gameplay/TutorialManager.h"

#include <string>

#include "engine/core/Log.h"
#include "game/foundation/PersistedValues.h"
#include "game/gameplay/DragHandler.h"

namespace wc {

void TutorialManager::Fields(FieldTable<TutorialManager>& t) {
    t.Field("_tutorialPanel", &TutorialManager::_tutorialPanel);
    t.Field("_dragHandler", &TutorialManager::_dragHandler);
  }

void TutorialManager::Start() {
  int cleared = ClearedLevel::Value();
  Log::Info("cleared: " + std::to_string(cleared));
  if (cleared <= LAST_TUTORIAL_LEVEL) Invoke(&TutorialManager::ShowTutorial, SHOW_DELAY);
}

void TutorialManager::OnDestroy() { _subscriptions.Dispose(); }

void TutorialManager::ShowTutorial() {
  if (GameObject* panel = _tutorialPanel.Get()) panel->SetActive(true);
  DragHandler* drag = _dragHandler.Get();
  if (!drag) return;
  Ref<GameObject> panel = _tutorialPanel;
  _subscriptions.Add(drag->OnTouchStart().Subscribe(*this, [panel](const Vector2&) {
    if (GameObject* p = panel.Get()) p->SetActive(false);
  }));
}

}  // namespace wc
