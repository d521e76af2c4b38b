#pragma once
// The game scene's sound effects. The strike sound plays only while the sound setting is on.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/scene_io/FieldTable.h"

namespace wc {

class AudioSource;

class SEManager : public Behaviour {
 public:
  static inline Ref<SEManager> Singleton;

  static void Fields(FieldTable<SEManager>& t);

  void Awake() override;

  AudioSource* FishAttack() const;
  // Plays the strike sound, unless sound is switched off.
  void PlayFishAttack();

  Ref<AudioSource> _fishAttack;
};

}  // namespace wc
