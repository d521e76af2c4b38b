/*
 * Plays a model's clips as named states and writes the resulting pose into the model's node
 * transforms. Binding happens once, on whichever entry point comes first, and fills two lists: one
 * clip per state and one transform with its rest pose per node. Advance moves the clock of the
 * current state and, during a fade, of the next one; ApplyPose then samples both and blends them.
 * State indices are used on states and clips_ alike, so states must keep its order and size once
 * bound.
 */
#include "engine/anim/Animator.h"

#include <cmath>

#include "engine/anim/Model.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace wc {

void FieldCodec<AnimatorState>::Read(const FieldReader& r, AnimatorState& out) {
  if (!r.IsArray() || r.ArraySize() < 1 || r.ArraySize() > 4)
    throw FieldError("a state is [name, clip, \"loop\" or \"hold\", speed] (clip, mode and speed optional)");
  // Resetting first means elements left out of the array get the struct's defaults, not values
  // from an earlier read.
  out = {};
  out.name = r.Element(0)->ReadString();
  if (out.name.empty()) throw FieldError("a state needs a name");
  // ["Swim"] plays clip "Swim", while ["Idle", ""] keeps an empty clip name and so shows the rest
  // pose.
  out.clip = r.ArraySize() > 1 ? r.Element(1)->ReadString() : out.name;
  if (r.ArraySize() > 2) {
    std::string mode = r.Element(2)->ReadString();
    if (mode != "loop" && mode != "hold") throw FieldError("a state's mode is \"loop\" or \"hold\", not \"" + mode + "\"");
    out.loop = mode == "loop";
    // A written mode takes the decision away from the clip; StateLoops reads this flag first.
    out.loopFromClip = false;
  }
  if (r.ArraySize() > 3) {
    out.speed = static_cast<float>(r.Element(3)->ReadNumber());
    if (!std::isfinite(out.speed)) throw FieldError("a state's speed must be a number");
  }
}

void FieldCodec<AnimatorParameter>::Read(const FieldReader& r, AnimatorParameter& out) {
  if (!r.IsArray() || r.ArraySize() != 2) throw FieldError("a parameter is [name, start value]");
  out.name = r.Element(0)->ReadString();
  out.value = static_cast<float>(r.Element(1)->ReadNumber());
  if (out.name.empty()) throw FieldError("a parameter needs a name");
}

void Animator::Fields(FieldTable<Animator>& t) {
  t.Field("states", &Animator::states);
  t.Field("defaultState", &Animator::defaultState);
  t.Field("parameters", &Animator::parameters);
  t.Field("speedParameter", &Animator::speedParameter);
  t.Field("speed", &Animator::speed);
}

void Animator::Awake() {
  for (const auto& p : parameters) values_[p.name] = p.value;
  // An undeclared speed parameter starts at 1, which leaves the playback rate unchanged; a
  // declared start value stands.
  if (!speedParameter.empty() && !values_.count(speedParameter)) values_[speedParameter] = 1.0f;
  Bind();
  // A Play call made before Awake has already chosen a state, which is kept.
  if (current_ < 0) {
    int start = defaultState.empty() ? 0 : StateIndex(defaultState);
    if (!defaultState.empty() && start < 0) {
      Log::Warning("Animator on \"" + gameObject().name + "\": no default state \"" + defaultState + "\"");
      start = 0;
    }
    // With no states at all, 0 < 0 fails and current_ stays -1, which Advance and ApplyPose treat
    // as nothing to do.
    if (start < static_cast<int>(states.size())) {
      current_ = start;
      currentTime_ = 0;
    }
  }
  ApplyPose();
}

void Animator::Update() { Advance(Time::deltaTime()); }

bool Animator::Bind() {
  if (bound_) return asset_ != nullptr;
  // Set before the search, so a missing model is warned about once and not looked for every frame.
  bound_ = true;
  Model* model = gameObject().GetComponent<Model>();
  if (!model) model = gameObject().GetComponentInChildren<Model>(true);
  if (model) {
    // This object may wake before the model does, so the hierarchy is built here; a second Build
    // changes nothing.
    model->Build();
    model_ = Ref<Model>(model);
    asset_ = model->asset();
  }
  if (!asset_) {
    Log::Warning("Animator on \"" + gameObject().name + "\" has no model to animate");
  } else if (states.empty()) {
    for (const auto& clip : asset_->clips) states.push_back({clip.name, clip.name, clip.loop, true, 1.0f});
  }
  clips_.clear();
  for (const auto& s : states) {
    const AnimationClip* clip = asset_ && !s.clip.empty() ? asset_->FindClip(s.clip) : nullptr;
    if (asset_ && !s.clip.empty() && !clip)
      Log::Warning("Animator on \"" + gameObject().name + "\": state \"" + s.name + "\" names clip \"" + s.clip +
                   "\", which model \"" + asset_->name + "\" does not have");
    // Null entries are pushed too, because clips_ must line up with states index for index.
    clips_.push_back(clip);
  }
  bindings_.clear();
  if (asset_) {
    for (int i = 0; i < static_cast<int>(asset_->nodes.size()); ++i) {
      const ModelNode& n = asset_->nodes[static_cast<std::size_t>(i)];
      // Bindings follow the asset's node order, since a channel's node number is used directly as
      // an index here.
      bindings_.push_back({Ref<Transform>(model->NodeTransform(i)), n.translation, n.rotation, n.scale});
    }
  }
  return asset_ != nullptr;
}

int Animator::StateIndex(const std::string& name) const {
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

bool Animator::HasState(const std::string& state) const {
  // States may be generated from the clips during binding, so a question asked before Awake has to
  // bind first.
  const_cast<Animator*>(this)->Bind();
  return StateIndex(state) >= 0;
}

float Animator::StateLength(int state) const {
  // An index of -1 is accepted and gives 0, so the length getters work before any state is
  // entered.
  if (state < 0 || static_cast<std::size_t>(state) >= clips_.size() || !clips_[static_cast<std::size_t>(state)]) return 0;
  return clips_[static_cast<std::size_t>(state)]->length;
}

bool Animator::StateLoops(int state) const {
  // Unlike StateLength this does not check the index; callers pass only a state that exists.
  const AnimatorState& s = states[static_cast<std::size_t>(state)];
  if (!s.loopFromClip) return s.loop;
  const AnimationClip* clip = clips_[static_cast<std::size_t>(state)];
  return clip ? clip->loop : s.loop;
}

float Animator::StateRate(int state) const {
  // The factors multiply: animator speed 2, state speed 1.5 and parameter 0.5 give 1.5 clip
  // seconds per second.
  float rate = speed * states[static_cast<std::size_t>(state)].speed;
  if (!speedParameter.empty()) rate *= GetFloat(speedParameter);
  return rate;
}

float Animator::SampleTime(int state, float time) const {
  float length = StateLength(state);
  if (length <= 0) return 0;
  // For a clip of length 2, time 5 samples at 1 when looping and at 2 when held.
  if (StateLoops(state)) return Mathf::Repeat(time, length);
  return Mathf::Clamp(time, 0.0f, length);
}

void Animator::Play(const std::string& state, float normalizedTime) {
  Bind();
  int index = StateIndex(state);
  if (index < 0) {
    Log::Warning("Animator on \"" + gameObject().name + "\": no state \"" + state + "\" to play");
    return;
  }
  current_ = index;
  // The start is a fraction of the state's length: 0.5 in a 4 second clip begins at 2 seconds. Any
  // running fade is dropped below.
  currentTime_ = normalizedTime * StateLength(index);
  next_ = -1;
  transitionElapsed_ = transitionDuration_ = 0;
  ApplyPose();
}

void Animator::CrossFade(const std::string& state, float normalizedTransitionDuration, float normalizedTimeOffset) {
  Bind();
  int index = StateIndex(state);
  if (index < 0) {
    Log::Warning("Animator on \"" + gameObject().name + "\": no state \"" + state + "\" to cross-fade to");
    return;
  }
  // A fade that is still running ends where it was going; the new one starts from there.
  if (next_ >= 0) {
    current_ = next_;
    currentTime_ = nextTime_;
    next_ = -1;
  }
  // Fading 0.25 out of a 2 second state takes 0.5 seconds. A state without a clip has length 0, so
  // leaving it switches at once.
  float duration = current_ >= 0 ? std::max(0.0f, normalizedTransitionDuration) * StateLength(current_) : 0.0f;
  if (!(duration > 0)) {
    Play(state, normalizedTimeOffset);
    return;
  }
  next_ = index;
  nextTime_ = normalizedTimeOffset * StateLength(index);
  transitionDuration_ = duration;
  transitionElapsed_ = 0;
  ApplyPose();
}

void Animator::SetFloat(const std::string& name, float value) {
  auto it = values_.find(name);
  if (it == values_.end()) {
    // Only declared names and the speed parameter may be created here, so a misspelt name is
    // warned about and ignored.
    bool declared = name == speedParameter;
    for (const auto& p : parameters) declared = declared || p.name == name;
    if (!declared) {
      Log::Warning("Animator on \"" + gameObject().name + "\": no parameter \"" + name + "\"");
      return;
    }
    values_[name] = value;
    return;
  }
  it->second = value;
}

float Animator::GetFloat(const std::string& name) const {
  auto it = values_.find(name);
  if (it != values_.end()) return it->second;
  // Before Awake has filled values_, the declared start values answer instead.
  for (const auto& p : parameters)
    if (p.name == name) return p.value;
  return name == speedParameter ? 1.0f : 0.0f;
}

const std::string& Animator::currentStateName() const {
  // The empty name is static because the method returns a reference that must outlive the call.
  static const std::string none;
  return current_ >= 0 ? states[static_cast<std::size_t>(current_)].name : none;
}

const std::string& Animator::nextStateName() const {
  static const std::string none;
  return next_ >= 0 ? states[static_cast<std::size_t>(next_)].name : none;
}

float Animator::currentStateLength() const { return StateLength(current_); }

float Animator::currentNormalizedTime() const {
  float length = StateLength(current_);
  return length > 0 ? currentTime_ / length : 0.0f;
}

float Animator::transitionRemaining() const {
  return next_ >= 0 ? std::max(0.0f, transitionDuration_ - transitionElapsed_) : 0.0f;
}

void Animator::Advance(float seconds) {
  if (!Bind() || current_ < 0) return;
  // Written as a negated test so that NaN, like a negative step, becomes 0.
  if (!(seconds >= 0)) seconds = 0;
  currentTime_ += seconds * StateRate(current_);
  if (next_ >= 0) {
    nextTime_ += seconds * StateRate(next_);
    transitionElapsed_ += seconds;
    // With a duration of 0.5, elapsed 0.48 plus a 0.03 step ends the fade. The next state keeps
    // the time it has already played, so its motion does not jump.
    if (transitionElapsed_ >= transitionDuration_) {
      current_ = next_;
      currentTime_ = nextTime_;
      next_ = -1;
      transitionElapsed_ = transitionDuration_ = 0;
    }
  }
  // Held states stop at their end so normalized time reads 1, not beyond.
  if (!StateLoops(current_)) currentTime_ = Mathf::Clamp(currentTime_, 0.0f, StateLength(current_));
  ApplyPose();
}

void Animator::ApplyPose() {
  if (!asset_ || current_ < 0) return;
  std::size_t n = bindings_.size();
  auto sample = [&](int state, float time, std::vector<Pose>& out) {
    out.resize(n);
    // Every node starts from its rest pose, so one the clip does not move returns to rest instead
    // of keeping what the previous state left.
    for (std::size_t i = 0; i < n; ++i) out[i] = {bindings_[i].restPosition, bindings_[i].restRotation, bindings_[i].restScale};
    const AnimationClip* clip = clips_[static_cast<std::size_t>(state)];
    if (!clip) return;
    float t = SampleTime(state, time);
    for (const AnimationChannel& c : clip->channels) {
      if (c.node < 0 || static_cast<std::size_t>(c.node) >= n) continue;
      Quaternion v = AnimationClip::Sample(c, t);
      Pose& pose = out[static_cast<std::size_t>(c.node)];
      switch (c.path) {
        case AnimationChannel::Path::Translation: pose.p = {v.x, v.y, v.z}; break;
        case AnimationChannel::Path::Rotation: pose.r = v.normalized(); break;
        case AnimationChannel::Path::Scale: pose.s = {v.x, v.y, v.z}; break;
      }
    }
  };
  std::vector<Pose>& a = poseA_;
  std::vector<Pose>& b = poseB_;
  sample(current_, currentTime_, a);
  if (next_ >= 0) {
    sample(next_, nextTime_, b);
    // The weight runs from 0 to 1 over the fade: 0.1 of 0.4 seconds gives 0.25, a quarter of the
    // way to the next state.
    float w = transitionDuration_ > 0 ? Mathf::Clamp01(transitionElapsed_ / transitionDuration_) : 1.0f;
    for (std::size_t i = 0; i < n; ++i) {
      a[i].p = Vector3::Lerp(a[i].p, b[i].p, w);
      a[i].r = Quaternion::Slerp(a[i].r, b[i].r, w);
      a[i].s = Vector3::Lerp(a[i].s, b[i].s, w);
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    Transform* t = bindings_[i].target.Get();
    // A node whose object is gone is skipped; the others still move.
    if (!t) continue;
    t->SetLocalPosition(a[i].p);
    t->SetLocalRotation(a[i].r);
    t->SetLocalScale(a[i].s);
  }
}

}  // namespace wc
