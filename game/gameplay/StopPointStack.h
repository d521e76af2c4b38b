#pragma once
// Beside the stick's StickEnd: after each fish this stick strikes, moves the end's StopPoint one place down
// the stick, so the fish carried on it hang one under another instead of in one pile over the tip. The
// StopPoint is back at its scene place whenever the stack starts (each level's game scene).
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/scene_io/FieldTable.h"

namespace wc {

class Fish;

class StopPointStack : public Behaviour {
 public:
  static void Fields(FieldTable<StopPointStack>& t);

  void Start() override;

  // Down the stick per struck fish, in the StopPoint's parent's units (the tip's own y axis runs along the stick).
  float spacing = 0.45f;
  // The lowest the StopPoint goes, as its parent's local y: fish past it share that place above the hand.
  float lowest = -2.6f;

  int stacked() const { return _stacked; }

 private:
  void OnStruck(const Fish& fish);

  Vector3 _first{};
  int _stacked = 0;
};

}  // namespace wc
