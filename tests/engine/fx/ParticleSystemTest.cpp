/*
 * Exercises ParticleSystem through small JSON templates and scenes: bursts, looping emission,
 * fading, seeding, the particle cap and activation. The fixture registers the component types
 * first, then adds the assets that name them and loads a scene. Most tests then spawn a template
 * with PlayAt and let time pass, either by stepping the world or by calling Advance on the one
 * system.
 */
#include <gtest/gtest.h>

#include "engine/fx/FxComponents.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "tests/support/TestWorld.h"

namespace wc::testing {
namespace {

class ParticleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterRenderComponents(Context::Current().Get<ComponentRegistry>());
    RegisterFxComponents(Context::Current().Get<ComponentRegistry>());
    // The tests lean on these times: emission ends at 0.2 s, the first particle can die at 0.3 s
    // and the last is gone by 0.5 s.
    world.AddTemplate("Burst", R"({"name": "Burst", "components": [{"type": "ParticleSystem",
      "duration": 0.2, "burstCount": 24, "lifetime": [0.3, 0.5], "speed": [1, 2], "gravity": 5,
      "stopAction": "Destroy", "seed": 3}]})");
    // 20 particles a second that live 0.5 s each settle at about 10 alive.
    world.AddTemplate("Glow", R"({"name": "Glow", "components": [{"type": "ParticleSystem",
      "loop": true, "duration": 1, "rateOverTime": 20, "lifetime": [0.5, 0.5], "simulationSpace": "Local", "seed": 4}]})");
    world.AddScene("Empty", R"({"objects": [{"name": "Anchor", "transform": {"position": [5, 0, 0]}}]})");
    ASSERT_TRUE(world.Load("Empty"));
  }
  TestWorld world;
};

TEST_F(ParticleTest, BurstFromATemplateAtAPositionRemovesItselfWhenDone) {
  ParticleSystem* ps = ParticleSystem::PlayAt(TemplateRef{"Burst"}, {1, 2, 3});
  ASSERT_NE(ps, nullptr);
  EXPECT_EQ(ps->particleCount(), 24);  // played once on waking; playing again adds nothing
  GameObject* o = world.Find("Burst");
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->transform().parent(), nullptr);
  EXPECT_EQ(o->transform().position(), (Vector3{1, 2, 3}));
  // The Ref can be tested after the object is gone, which the raw pointers o and ps cannot.
  Ref<GameObject> handle(o);
  // 0.25 s is past the 0.2 s duration but short of the shortest lifetime, 0.3 s, so living
  // particles must hold back the Destroy action.
  world.StepSeconds(0.25);
  ASSERT_TRUE(handle);
  EXPECT_TRUE(ps->IsAlive());
  // 0.75 s in total outlasts the longest lifetime, 0.5 s. From here on ps must not be touched.
  world.StepSeconds(0.5);
  EXPECT_FALSE(handle);
}

TEST_F(ParticleTest, StopActionNoneKeepsTheObject) {
  ParticleSystem* ps = ParticleSystem::PlayAt(TemplateRef{"Glow"}, {});
  ps->stopAction = ParticleStopAction::None;
  world.StepSeconds(1.0);
  EXPECT_GT(ps->particleCount(), 5);
  EXPECT_TRUE(ps->isEmitting());
  Ref<GameObject> handle(ps->gameObject());
  ps->Stop();
  // Longer than the 0.5 s lifetime, so even a particle emitted just before Stop has died.
  world.StepSeconds(0.6);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->IsAlive());
  EXPECT_TRUE(handle);
}

TEST_F(ParticleTest, ColourAndSizeFollowTheParticlesLife) {
  ParticleSystem* ps = ParticleSystem::PlayAt(TemplateRef{"Burst"}, {});
  // PlayAt has already emitted the burst, so these settings are tried on particles that are alive.
  ps->startColor = {1, 0, 0, 1};
  ps->endColor = {0, 0, 1, 0};
  ps->size = {1.0f, 0.0f};
  ps->sizeJitter = 0;
  auto sample = [&] {
    std::vector<SpriteBatch> out;
    ps->AppendGeometry(ViewBasis{}, out);
    EXPECT_EQ(out.size(), 1u);
    const auto& v = out.at(0).vertices;
    // The distance between vertices 0 and 2 serves as the measure of the particle's size.
    return std::pair{v.at(0).color, Vector3::Distance(v.at(0).position, v.at(2).position)};
  };
  auto [c0, s0] = sample();
  // Every particle is now between 40% (0.2 of 0.5 s) and 67% (0.2 of 0.3 s) through its life, so
  // none has died between the samples.
  ps->Advance(0.2f);
  auto [c1, s1] = sample();
  EXPECT_GT(c0.r, c1.r);
  EXPECT_LT(c0.b, c1.b);
  EXPECT_GT(c0.a, c1.a);
  EXPECT_GT(s0, s1);
}

TEST_F(ParticleTest, SameSeedSameParticles) {
  auto positions = [&] {
    ParticleSystem* ps = ParticleSystem::PlayAt(TemplateRef{"Burst"}, {});
    ps->Advance(0.1f);
    std::vector<SpriteBatch> out;
    ps->AppendGeometry(ViewBasis{}, out);
    return out.at(0).vertices.at(0).position;
  };
  // Each call spawns its own system from the same template, so a random source shared between
  // systems would make the second result differ.
  EXPECT_EQ(positions(), positions());
}

TEST_F(ParticleTest, HugeBurstIsCapped) {
  ParticleSystem* ps = ParticleSystem::PlayAt(TemplateRef{"Burst"}, {});
  // The field is set far above the 1,048,576 particles asked for, so only the constant
  // kMaxParticles can be what limits the count.
  ps->maxParticles = 1 << 30;
  ps->Emit(1 << 20);
  EXPECT_EQ(ps->particleCount(), ParticleSystem::kMaxParticles);
}

TEST_F(ParticleTest, InactiveEffectPlaysWhenActivated) {
  world.AddScene("Success", R"({"objects": [{"name": "Eff", "active": false, "components": [{"type": "ParticleSystem",
    "burstCount": 10, "duration": 1}]}]})");
  ASSERT_TRUE(world.Load("Success"));
  GameObject* o = world.Find("Eff");
  auto* ps = o->GetComponent<ParticleSystem>();
  EXPECT_EQ(ps->particleCount(), 0);
  // No step follows: the burst of 10 must come out within SetActive itself.
  o->SetActive(true);
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 10);
}

}  // namespace
}  // namespace wc::testing
