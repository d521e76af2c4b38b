#pragma once
// An animation state machine over the node animations of the Model on the same object (or below it).
//
// Scene / template fields:
//   "states":         [["Swim", "Swim", "loop"], ["Die", "Die", "hold", 1.5], ...]
//                     each [state name, clip name, "loop" | "hold" (optional), speed (optional)];
//                     leave out to get one state per clip, named after it, looping unless the clip says not to
//   "defaultState":   the state entered when the animator wakes (default: the first state)
//   "parameters":     [["Speed", 1]]: float parameters with their start values
//   "speedParameter": the float parameter that scales every state's playback; "Speed" unless set ("" for none)
//
// CrossFade(state, d) blends from the current pose to `state` over d times the length of the state being left;
// a duration of zero switches at once. Play(state) switches at once. Both take effect on the pose immediately.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/ModelAsset.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/scene_io/FieldTable.h"

namespace wc {

class Model;
class Transform;

struct AnimatorState {
  std::string name;
  std::string clip;  // empty: the model's rest pose
  bool loop = true;
  bool loopFromClip = true;  // no "loop"/"hold" given: the clip decides
  float speed = 1.0f;
};

struct AnimatorParameter {
  std::string name;
  float value = 0;
};

template <>
struct FieldCodec<AnimatorState> {
  static void Read(const FieldReader& r, AnimatorState& out);
};
template <>
struct FieldCodec<AnimatorParameter> {
  static void Read(const FieldReader& r, AnimatorParameter& out);
};

class Animator final : public Behaviour {
 public:
  std::vector<AnimatorState> states;
  std::string defaultState;
  std::vector<AnimatorParameter> parameters;
  std::string speedParameter = "Speed";
  float speed = 1.0f;  // scales everything, like the engine-wide animator speed

  void Awake() override;
  void Update() override;

  void Play(const std::string& state, float normalizedTime = 0.0f);
  void CrossFade(const std::string& state, float normalizedTransitionDuration, float normalizedTimeOffset = 0.0f);
  void SetFloat(const std::string& name, float value);
  float GetFloat(const std::string& name) const;
  bool HasState(const std::string& state) const;

  // The state playing (the one being left while a cross-fade runs).
  const std::string& currentStateName() const;
  // Time in the current state as a fraction of its length; grows past 1 for looping states.
  float currentNormalizedTime() const;
  float currentStateLength() const;
  bool IsInTransition() const { return next_ >= 0; }
  const std::string& nextStateName() const;
  // Seconds of cross-fade left, 0 when none runs.
  float transitionRemaining() const;

  // Moves time on by `seconds` and poses the model; Update calls it with the frame time.
  void Advance(float seconds);

  static void Fields(FieldTable<Animator>& t);

 private:
  struct Binding {
    Ref<Transform> target;
    Vector3 restPosition;
    Quaternion restRotation;
    Vector3 restScale;
  };
  bool Bind();
  int StateIndex(const std::string& name) const;
  float StateLength(int state) const;
  float StateRate(int state) const;
  bool StateLoops(int state) const;
  float SampleTime(int state, float time) const;
  void ApplyPose();

  struct Pose {
    Vector3 p;
    Quaternion r;
    Vector3 s;
  };

  Ref<Model> model_;
  std::shared_ptr<const ModelAsset> asset_;
  std::vector<const AnimationClip*> clips_;  // per state
  std::vector<Binding> bindings_;             // per model node
  std::map<std::string, float> values_;
  bool bound_ = false;
  int current_ = -1;
  float currentTime_ = 0;
  int next_ = -1;
  float nextTime_ = 0;
  float transitionDuration_ = 0;
  float transitionElapsed_ = 0;
  // The sampled poses of the two states, kept between frames so a steady frame allocates nothing.
  std::vector<Pose> poseA_, poseB_;
};

}  // namespace wc
