#pragma once
// A headless engine with a physics world as its module, and small helpers to build test objects.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joints.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/TestWorld.h"

namespace wc::testing {

// Writes "enter:<other>" / "exit:<other>" for each trigger call; an optional hook runs after the note.
class TriggerLog : public Behaviour {
 public:
  std::vector<std::string> events;
  std::function<void(TriggerLog&, Collider&, bool enter)> hook;
  void OnTriggerEnter(Collider& other) override { Note(other, true); }
  void OnTriggerExit(Collider& other) override { Note(other, false); }

 private:
  void Note(Collider& other, bool enter) {
    events.push_back(std::string(enter ? "enter:" : "exit:") + other.gameObject().name);
    if (hook) hook(*this, other, enter);
  }
};

// Runs a function every fixed step, before physics: how game code moves things.
class FixedMover : public Behaviour {
 public:
  std::function<void(FixedMover&)> step;
  void FixedUpdate() override {
    if (step) step(*this);
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() : physicsModule(world.engine().AddModule(ModulePhase::Simulation, physics)) {}

  GameObject* Make(const std::string& name, Vector3 position, int layer = 0, Transform* parent = nullptr) {
    GameObject* o = world.engine().CreateGameObject(name, parent);
    o->layer = layer;
    o->transform().SetPosition(position);
    return o;
  }
  template <class C>
  C* AddCollider(GameObject* o, bool trigger) {
    C* c = o->AddComponent<C>();
    c->isTrigger = trigger;
    return c;
  }
  Rigidbody* AddBody(GameObject* o, bool kinematic = false, bool gravity = false) {
    Rigidbody* rb = o->AddComponent<Rigidbody>();
    rb->isKinematic = kinematic;
    rb->useGravity = gravity;
    return rb;
  }
  // Steps whole frames until `seconds` of game time have passed.
  void Run(double seconds) { world.StepSeconds(seconds); }

  TestWorld world;
  PhysicsWorld physics;
  Registration physicsModule;
};

}  // namespace wc::testing
