#pragma once
// The full-screen overlay that covers every scene change. The first one met in a run survives scene loads
// and serves every later scene; copies placed in later scenes remove themselves when they wake.
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/scene_io/FieldTable.h"

namespace wc {

class SceneTransition : public Behaviour {
 public:
  static constexpr float HIDE_DELAY = 2.5f;

  static inline Ref<SceneTransition> Singleton;

  static void Fields(FieldTable<SceneTransition>& t) {
    t.Field("_transitionCanvas", &SceneTransition::_transitionCanvas);
  }

  void Awake() override;
  void Start() override;

  // Shows the overlay now and hides it HIDE_DELAY seconds later, in whichever scene is current by then.
  // A later call moves the hide to HIDE_DELAY after itself: an earlier scene change must not cut the
  // overlay of the next one short.
  void Play();
  void Hide();

  // Whether the overlay is up, how long since it went up, and how long until it goes: the overlay's look
  // animates against these, and scenes that open under it time what the player should see by them.
  bool IsShown() const;
  float SecondsShown() const;
  float SecondsToHide() const;

  Ref<GameObject> _transitionCanvas;

 private:
  float _shownAt = 0;
  float _hideAt = 0;
};

}  // namespace wc
