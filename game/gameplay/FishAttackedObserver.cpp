/*
 * Counts strikes on the listed fish and decides the round. Start subscribes to each fish's death,
 * and OnAttacked shows a message and updates the count. A target hit wins at once, while MAX_COUNT
 * misses lose. DecideResult then stores the result and schedules the transition and the scene
 * change, and later strikes are ignored.
 */
#include "game/gameplay/FishAttackedObserver.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/scene_io/SceneFiles.h"
#include "engine/ui/Text.h"
#include "game/flow/SceneTransition.h"
#include "game/foundation/PersistedValues.h"
#include "game/gameplay/Fish.h"
#include "game/gameplay/PerfectText.h"
#include "game/gameplay/ProgressUI.h"

namespace wc {

void FishAttackedObserver::Fields(FieldTable<FishAttackedObserver>& t) {
    t.Field("_fishes", &FishAttackedObserver::_fishes);
    t.Field("_msgOnNormalPref", &FishAttackedObserver::_msgOnNormalPref);
    t.Field("_msgOnTargetPref", &FishAttackedObserver::_msgOnTargetPref);
    t.Field("_msgParent", &FishAttackedObserver::_msgParent);
    t.Field("_fishCountProgress", &FishAttackedObserver::_fishCountProgress);
  }

void FishAttackedObserver::Start() {
  for (const Ref<Fish>& ref : _fishes) {
    Fish* fish = ref.Get();
    if (!fish) continue;
    // The listener holds a reference instead of a plain this, so a fish dying after the observer
    // is destroyed finds it empty and does nothing.
    Ref<FishAttackedObserver> self(this);
    fish->OnDied.AddListener([self](bool isTarget) {
      if (FishAttackedObserver* observer = self.Get()) observer->OnAttacked(isTarget);
    });
  }
  if (ProgressUI* bar = _fishCountProgress.Get()) bar->SetProgress(0);
}

void FishAttackedObserver::OnAttacked(bool isTarget) {
  // Another strike during the delays would otherwise overwrite the stored result and schedule the
  // scene change again.
  if (_isDecided) return;
  if (isTarget) {
    ShowMessage(_msgOnTargetPref, _targetMsgs, true);
    _currentCount += 1;
    DecideResult(true);
  } else {
    ShowMessage(_msgOnNormalPref, _normalMsgs, false);
    _currentCount += 1;
    // The count already includes this miss, so miss number MAX_COUNT itself loses, and the bar
    // below then reads exactly 1.
    if (_currentCount >= MAX_COUNT) DecideResult(false);
    // The bar counts misses: the winning strike leaves it as it was, so that it never reads as one more miss.
    // Before the decision every counted strike is a miss, so the count is the misses.
    if (ProgressUI* bar = _fishCountProgress.Get()) {
      // Without the casts, integer division would keep the bar at 0 until the last miss.
      bar->SetProgress(static_cast<float>(_currentCount) / static_cast<float>(MAX_COUNT));
    }
  }
}

void FishAttackedObserver::ShowMessage(const TemplateRef& pref, const std::vector<std::string>& texts, bool perfect) {
  if (!pref) return;
  GameObject* copy = Instantiate(pref, _msgParent.Get());
  if (!copy) return;
  // The list must not be empty, since the index has to lie below its size: three texts give 0, 1
  // or 2.
  const std::string& text = texts[static_cast<std::size_t>(Random::Range(0, static_cast<int>(texts.size())))];
  if (perfect) {
    if (auto* p = copy->GetComponentInChildren<PerfectText>(true)) p->SetText(text);
  } else if (auto* t = copy->GetComponentInChildren<ui::Text>(true)) {
    t->SetText(text);
  }
  // Activated only after the text is set, so the message does not appear with the template's
  // wording. The searches above pass true to include inactive children.
  copy->SetActive(true);
}

void FishAttackedObserver::DecideResult(bool success) {
  _isDecided = true;
  ResultState::SetValue(success);
  // Both delays count from this moment, not one after the other, so NEXT_SCENE_DELAY must be the
  // longer one for the transition to start before the load.
  Invoke(&FishAttackedObserver::PlayTransition, TRANSITION_DELAY);
  Invoke(&FishAttackedObserver::GoToNextScene, NEXT_SCENE_DELAY);
}

void FishAttackedObserver::PlayTransition() {
  if (SceneTransition* transition = SceneTransition::Singleton.Get()) {
    transition->Play();
  } else {
    // Only the visual is lost here; the scene change has its own timer and still happens.
    Log::Error("FishAttackedObserver found no SceneTransition to play");
  }
}

void FishAttackedObserver::GoToNextScene() { SceneManager::LoadScene(NEXT_SCENE); }

}  // namespace wc
