#pragma once
// The motion of a strike message: it pops in, rises and fades, then removes its own object. Every text
// and image below it fades together. A new message makes room for itself: the messages still showing beside
// it (under the same parent) are lifted by its `spacing` at once, so quick strikes stack instead of piling up.
// A message that `clearsOthers` (the winning strike's) has the stage to itself: the messages still showing
// beside it fade out within `clearSeconds` instead, so that none lingers behind it.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/scene_io/FieldTable.h"

namespace wc {

class FloatingMessage : public Behaviour {
 public:
  float lifetime = 1.0f;      // seconds until the object removes itself
  float rise = 160.0f;        // canvas units travelled upward over the lifetime
  float popScale = 1.4f;      // scale at the first frame, easing to 1
  float popSeconds = 0.15f;
  float fadeFrom = 0.6f;      // fraction of the lifetime after which it fades out
  float spacing = 0.0f;       // canvas units the messages beside it are lifted when it appears
  bool clearsOthers = false;  // the messages beside it fade out when it appears, instead of being lifted
  float clearSeconds = 0.12f;

  static void Fields(FieldTable<FloatingMessage>& t) {
    t.Field("lifetime", &FloatingMessage::lifetime);
    t.Field("rise", &FloatingMessage::rise);
    t.Field("popScale", &FloatingMessage::popScale);
    t.Field("popSeconds", &FloatingMessage::popSeconds);
    t.Field("fadeFrom", &FloatingMessage::fadeFrom);
    t.Field("spacing", &FloatingMessage::spacing);
    t.Field("clearsOthers", &FloatingMessage::clearsOthers);
    t.Field("clearSeconds", &FloatingMessage::clearSeconds);
  }

  void OnEnable() override;
  void Update() override;

  // Lifts this message by `units` on top of its own rise.
  void Lift(float units);
  // Fades out from where it is within `seconds`, then removes its object.
  void Dismiss(float seconds);
  bool showing() const { return begun_; }
  bool dismissed() const { return dismissing_; }

 private:
  void Apply();
  float Alpha() const;
  float age_ = 0;
  bool dismissing_ = false;
  float dismissLeft_ = 0;
  float dismissSeconds_ = 0;
  float dismissFrom_ = 1;
  float lift_ = 0;
  Vector3 start_{};
  bool begun_ = false;
};

}  // namespace wc
