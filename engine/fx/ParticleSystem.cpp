/*
 * Simulates particles on the CPU and turns them into quads facing the view. Play starts a cycle
 * with a burst, and Update passes the frame time to Advance, which moves the living particles,
 * emits new ones and ends the effect once none are left. AppendGeometry only reads the result.
 * Positions and velocities are in world or local space according to simulationSpace, so spawning,
 * gravity and drawing must agree on it.
 */
#include "engine/fx/ParticleSystem.h"

#include <atomic>
#include <cmath>

#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene_io/SceneFiles.h"

namespace wc {
namespace {
// Seeds for effects that name none: a fixed sequence, apart from the game's own random source so that
// effects never change what the game draws.
std::atomic<std::uint32_t> gNextSeed{0x9E3779B9u};

// Turns negative, infinite and NaN settings into 0.
float Clamp0(float v) { return std::isfinite(v) && v > 0 ? v : 0; }
}  // namespace

// Lists settings only; running state such as particles_, rng_ and cycleTime_ stays out.
void ParticleSystem::Fields(FieldTable<ParticleSystem>& t) {
  t.Field("duration", &ParticleSystem::duration);
  t.Field("loop", &ParticleSystem::loop);
  t.Field("playOnAwake", &ParticleSystem::playOnAwake);
  t.Field("burstCount", &ParticleSystem::burstCount);
  t.Field("rateOverTime", &ParticleSystem::rateOverTime);
  t.Field("maxParticles", &ParticleSystem::maxParticles);
  t.Field("lifetime", &ParticleSystem::lifetime);
  t.Field("speed", &ParticleSystem::speed);
  t.Field("size", &ParticleSystem::size);
  t.Field("sizeJitter", &ParticleSystem::sizeJitter);
  t.Field("startColor", &ParticleSystem::startColor);
  t.Field("endColor", &ParticleSystem::endColor);
  t.Field("palette", &ParticleSystem::palette);
  t.Field("gravity", &ParticleSystem::gravity);
  t.Field("drag", &ParticleSystem::drag);
  t.Field("spin", &ParticleSystem::spin);
  t.Field("shape", &ParticleSystem::shape);
  t.Field("radius", &ParticleSystem::radius);
  t.Field("coneAngle", &ParticleSystem::coneAngle);
  t.Field("direction", &ParticleSystem::direction);
  t.Field("simulationSpace", &ParticleSystem::simulationSpace);
  t.Field("stopAction", &ParticleSystem::stopAction);
  t.Field("blend", &ParticleSystem::blend);
  t.Field("texture", &ParticleSystem::texture);
  t.Field("seed", &ParticleSystem::seed);
}

// Runs its body once; Play and Emit call it too, in case they come first. A seed of 0 takes the
// next one from the shared sequence.
void ParticleSystem::Awake() {
  if (!seeded_) {
    std::uint32_t s = seed ? seed : gNextSeed.fetch_add(0x6D2B79F5u);
    // The low bit keeps the state nonzero, since xorshift would stay at 0 for good. Seed 5 gives
    // 11.
    rng_ = (static_cast<std::uint64_t>(s) << 1) | 1;
    seeded_ = true;
  }
}

void ParticleSystem::OnDrawableEnable() {
  if (playOnAwake) Play();
}

void ParticleSystem::Update() { Advance(Time::deltaTime()); }

float ParticleSystem::Random01() {
  // xorshift64*: the same numbers on every platform and standard library.
  rng_ ^= rng_ >> 12;
  rng_ ^= rng_ << 25;
  rng_ ^= rng_ >> 27;
  std::uint64_t r = rng_ * 0x2545F4914F6CDD1DULL;
  // The top 24 bits fit a float exactly, so the result is at least 0 and always below 1.
  return static_cast<float>(r >> 40) / static_cast<float>(1u << 24);
}

void ParticleSystem::Play() {
  if (!seeded_) Awake();
  // Playing an effect that is already emitting leaves it as it is (a copy that played on waking).
  if (playing_ && emitting_) return;
  playing_ = true;
  emitting_ = true;
  finished_ = false;
  cycleTime_ = 0;
  emitCarry_ = 0;
  Emit(burstCount);
}

// Particles left alive still age and move in Advance, but with playing_ false their end does not
// trigger stopAction.
void ParticleSystem::Stop(bool clear) {
  emitting_ = false;
  playing_ = false;
  if (clear) particles_.clear();
}

void ParticleSystem::Clear() { particles_.clear(); }

// Particles beyond the cap are dropped, not queued.
void ParticleSystem::Emit(int count) {
  if (!seeded_) Awake();
  int cap = std::clamp(maxParticles, 0, kMaxParticles);
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < cap; ++i) SpawnOne();
}

// The order of random draws is part of a seeded effect's look: an added or moved draw changes what
// follows.
void ParticleSystem::SpawnOne() {
  Vector3 dir;
  Vector3 offset;
  switch (shape) {
    case ParticleShape::Point:
    case ParticleShape::Sphere: {
      // Uniform direction on the sphere.
      float z = RandomRange({-1, 1});
      float a = Random01() * 2 * Mathf::PI;
      float r = std::sqrt(std::max(0.0f, 1 - z * z));
      dir = {r * std::cos(a), r * std::sin(a), z};
      // The cube root spreads particles evenly through the volume: a draw of 0.125 lands at half
      // the radius, which encloses an eighth of the sphere.
      if (shape == ParticleShape::Sphere) offset = dir * (Clamp0(radius) * std::cbrt(Random01()));
      break;
    }
    case ParticleShape::Cone: {
      Vector3 axis = direction.sqrMagnitude() > 1e-8f ? direction.normalized() : Vector3::up();
      float half = Mathf::Clamp(coneAngle, 0.0f, 180.0f) * Mathf::Deg2Rad;
      // An even draw of the cosine covers the cone's cap evenly. coneAngle is measured from the
      // axis to the edge: at 90, a draw of 0.5 gives cosine 0.5, or 60 degrees.
      float cosT = 1 - Random01() * (1 - std::cos(half));
      float sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
      float a = Random01() * 2 * Mathf::PI;
      Quaternion toAxis = Quaternion::FromToRotation(Vector3::forward(), axis);
      dir = toAxis * Vector3{sinT * std::cos(a), sinT * std::sin(a), cosT};
      // Reuses the angle of dir, so a particle starts on the side it leans towards.
      Vector3 disc = toAxis * Vector3{std::cos(a), std::sin(a), 0};
      offset = disc * (Clamp0(radius) * std::sqrt(Random01()));
      break;
    }
  }
  Particle p;
  float v = RandomRange(speed);
  if (simulationSpace == ParticleSpace::World) {
    p.position = transform().TransformPoint(offset);
    // TransformDirection only rotates, so the object's scale spreads start positions but not
    // speeds.
    p.velocity = transform().TransformDirection(dir) * v;
  } else {
    p.position = offset;
    p.velocity = dir * v;
  }
  // The floor keeps age / lifetime in AppendGeometry from dividing by zero.
  p.lifetime = std::max(0.01f, RandomRange(lifetime));
  p.sizeScale = std::max(0.0f, 1 + (Random01() * 2 - 1) * Mathf::Clamp01(sizeJitter));
  // With three colours a draw of 0.5 picks index 1; the min keeps the index inside the palette.
  p.color = palette.empty() ? Color::white() : palette[std::min(palette.size() - 1, static_cast<std::size_t>(Random01() * static_cast<float>(palette.size())))];
  p.angle = Random01() * 360.0f;
  p.angularVelocity = (Random01() * 2 - 1) * spin;
  particles_.push_back(p);
}

void ParticleSystem::Advance(float seconds) {
  // Written this way round so that NaN is refused too.
  if (!(seconds > 0)) return;
  // Age and move what is alive.
  Vector3 g = Vector3::down() * gravity;
  // Turned into local space so that particles still fall towards world down when the object is
  // rotated.
  if (simulationSpace == ParticleSpace::Local) g = transform().InverseTransformDirection(g);
  // A power of the elapsed time makes drag independent of frame rate: at drag 0.5, one second or
  // two half seconds both keep half the speed.
  float keep = std::pow(Mathf::Clamp01(1 - drag), seconds);
  std::size_t out = 0;
  for (std::size_t i = 0; i < particles_.size(); ++i) {
    Particle p = particles_[i];
    p.age += seconds;
    if (p.age >= p.lifetime) continue;
    p.velocity = (p.velocity + g * seconds) * keep;
    p.position += p.velocity * seconds;
    p.angle += p.angularVelocity * seconds;
    // Survivors are packed forwards in place; out never passes i, so no unread particle is
    // overwritten.
    particles_[out++] = p;
  }
  particles_.resize(out);

  // Emission follows movement, so new particles stay at age 0 until the next call.
  if (playing_ && emitting_) {
    float cycle = std::max(duration, 0.01f);
    float remaining = seconds;
    while (remaining > 0 && emitting_) {
      // Splits a long frame at cycle ends: with duration 1, cycleTime_ 0.9 and 0.3 s to go, a loop
      // steps 0.1, bursts, then steps 0.2.
      float step = std::min(remaining, cycle - cycleTime_);
      emitCarry_ += Clamp0(rateOverTime) * step;
      // The fraction carries over: rate 8 over 0.0625 s gives 0.5, so every second such step emits
      // one.
      int n = static_cast<int>(emitCarry_);
      emitCarry_ -= static_cast<float>(n);
      Emit(n);
      cycleTime_ += step;
      remaining -= step;
      if (cycleTime_ >= cycle - 1e-6f) {
        if (loop) {
          cycleTime_ = 0;
          Emit(burstCount);
        } else {
          emitting_ = false;
        }
      }
    }
  }
  // Waits for the last particle to die, not just for emission to end.
  if (playing_ && !emitting_ && particles_.empty()) {
    playing_ = false;
    FinishIfDone();
  }
}

void ParticleSystem::FinishIfDone() {
  // Ends once per Play, which resets the flag.
  if (finished_) return;
  finished_ = true;
  switch (stopAction) {
    case ParticleStopAction::Destroy:
      if (Context::HasInCurrent<Engine>()) Context::Current().Get<Engine>().Destroy(gameObject());
      break;
    case ParticleStopAction::Disable:
      gameObject().SetActive(false);
      break;
    case ParticleStopAction::None:
      break;
  }
}

void ParticleSystem::AppendGeometry(const ViewBasis& view, std::vector<SpriteBatch>& out) const {
  if (particles_.empty()) return;
  SpriteBatch batch;
  batch.blend = blend;
  batch.texture = texture;
  batch.vertices.reserve(particles_.size() * 6);
  bool local = simulationSpace == ParticleSpace::Local;
  // Averages the axes into one factor: scale (2,2,2) has length 3.46, and dividing by 1.73 gives
  // 2.
  float scale = local ? transform().lossyScale().magnitude() / std::sqrt(3.0f) : 1.0f;
  for (const Particle& p : particles_) {
    float t = Mathf::Clamp01(p.age / p.lifetime);
    // Halved because r and u reach from the centre to the edges.
    float s = Mathf::LerpUnclamped(size.x, size.y, t) * p.sizeScale * scale * 0.5f;
    if (s <= 0) continue;
    Color c = Color::Lerp(startColor, endColor, t) * p.color;
    Vector3 center = local ? transform().TransformPoint(p.position) : p.position;
    float a = p.angle * Mathf::Deg2Rad;
    Vector3 r = (view.right * std::cos(a) + view.up * std::sin(a)) * s;
    Vector3 u = (view.up * std::cos(a) - view.right * std::sin(a)) * s;
    SpriteVertex bl{center - r - u, {0, 1}, c}, br{center + r - u, {1, 1}, c}, tr{center + r + u, {1, 0}, c},
        tl{center - r + u, {0, 0}, c};
    // Two triangles sharing the bl-tr diagonal, hence six vertices reserved per particle.
    batch.vertices.insert(batch.vertices.end(), {bl, br, tr, bl, tr, tl});
  }
  if (!batch.vertices.empty()) out.push_back(std::move(batch));
}

ParticleSystem* ParticleSystem::PlayAt(const TemplateRef& effect, Vector3 position) {
  GameObject* o = Instantiate(effect, position, Quaternion::identity(), nullptr);
  if (!o) return nullptr;
  auto* ps = o->GetComponent<ParticleSystem>();
  if (!ps) {
    Log::Warning("Template \"" + effect.name + "\" has no ParticleSystem on its root");
    return nullptr;
  }
  // Does nothing if playOnAwake has already started the effect.
  ps->Play();
  return ps;
}

}  // namespace wc
