#pragma once
// Billboard particles: bursts and steady emission, with colour and size over each particle's life. Blood,
// hits, success confetti and the looping glow on the target fish are all configurations of this one effect.
// It simulates headless too (particles are born, move and die on the game clock); only drawing needs GL.
//
// When it stops on its own (a non-looping effect past its duration with no particle left) it can destroy or
// deactivate its object ("stopAction"), so copies made from a template at a position remove themselves.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/WorldDrawable.h"
#include "engine/scene_io/FieldTable.h"
#include "engine/scene_io/TemplateRef.h"

namespace wc {

enum class ParticleStopAction { None, Destroy, Disable };
enum class ParticleSpace { World, Local };
enum class ParticleShape { Point, Sphere, Cone };

template <>
struct EnumNames<ParticleStopAction> {
  static constexpr std::array<std::pair<const char*, ParticleStopAction>, 3> values{
      {{"None", ParticleStopAction::None}, {"Destroy", ParticleStopAction::Destroy},
       {"Disable", ParticleStopAction::Disable}}};
};
template <>
struct EnumNames<ParticleSpace> {
  static constexpr std::array<std::pair<const char*, ParticleSpace>, 2> values{
      {{"World", ParticleSpace::World}, {"Local", ParticleSpace::Local}}};
};
template <>
struct EnumNames<ParticleShape> {
  static constexpr std::array<std::pair<const char*, ParticleShape>, 3> values{
      {{"Point", ParticleShape::Point}, {"Sphere", ParticleShape::Sphere}, {"Cone", ParticleShape::Cone}}};
};

class ParticleSystem final : public WorldDrawable {
 public:
  // Hard cap on live particles, whatever a file asks for.
  static constexpr int kMaxParticles = 5000;

  float duration = 1.0f;      // seconds of one emission cycle
  bool loop = false;
  bool playOnAwake = true;    // plays whenever its object becomes active
  int burstCount = 0;         // particles at the start of each cycle
  float rateOverTime = 0;     // particles per second during a cycle
  int maxParticles = 200;
  Vector2 lifetime{0.6f, 1.0f};  // [min, max] seconds
  Vector2 speed{1.0f, 2.0f};     // [min, max] world units per second
  Vector2 size{0.2f, 0.0f};      // [at birth, at death] world units
  float sizeJitter = 0.3f;       // each particle's size is scaled by 1 +- this
  Color startColor = Color::white();
  Color endColor{1, 1, 1, 0};
  std::vector<Color> palette;    // each particle takes one at random; empty: white
  float gravity = 0;             // world units per second squared, downwards
  float drag = 0;                // fraction of speed lost per second
  float spin = 0;                // most degrees per second a particle turns
  ParticleShape shape = ParticleShape::Sphere;
  float radius = 0.1f;           // where particles start around the origin
  float coneAngle = 25.0f;       // half-angle, degrees, for Cone
  Vector3 direction{0, 1, 0};    // local axis of Cone emission
  ParticleSpace simulationSpace = ParticleSpace::World;
  ParticleStopAction stopAction = ParticleStopAction::None;
  SpriteBlend blend = SpriteBlend::Alpha;
  std::string texture;           // under assets/textures; empty: a soft round dot
  std::uint32_t seed = 0;        // 0: the next seed of a fixed sequence, so runs replay

  void Awake() override;
  void OnDrawableEnable() override;
  void Update() override;

  // Starts a cycle; does nothing while it is already emitting.
  void Play();
  // Stops emitting; live particles finish their lives unless `clear`.
  void Stop(bool clear = false);
  void Clear();
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return playing_ && emitting_; }
  // Playing, or particles still alive.
  bool IsAlive() const { return playing_ || !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  // Emits `count` particles now, whatever the emission settings.
  void Emit(int count);
  // Moves the simulation on by `seconds`; Update calls it with the frame time.
  void Advance(float seconds);

  void AppendGeometry(const ViewBasis& view, std::vector<SpriteBatch>& out) const override;

  static void Fields(FieldTable<ParticleSystem>& t);

  // A copy of an effect template at a world position with no rotation and no parent, played at once.
  static ParticleSystem* PlayAt(const TemplateRef& effect, Vector3 position);

 private:
  struct Particle {
    Vector3 position;
    Vector3 velocity;
    Color color;
    float age = 0;
    float lifetime = 1;
    float sizeScale = 1;
    float angle = 0;
    float angularVelocity = 0;
  };
  float Random01();
  float RandomRange(Vector2 range) { return range.x + (range.y - range.x) * Random01(); }
  void SpawnOne();
  void FinishIfDone();

  std::vector<Particle> particles_;
  std::uint64_t rng_ = 0;
  bool seeded_ = false;
  bool playing_ = false;
  bool emitting_ = false;
  float cycleTime_ = 0;
  float emitCarry_ = 0;
  bool finished_ = false;
};

}  // namespace wc
