// Modules run phase by phase, whatever order they were added in; a registration takes its module out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "tests/support/TestWorld.h"

namespace wc::testing {
namespace {

using ::testing::ElementsAre;

// Stands in for one of the game's modules and writes "Hook:name" for the hooks that module has.
class RecordingModule final : public EngineModule {
 public:
  RecordingModule(std::string name, std::set<std::string> hooks, std::vector<std::string>& journal)
      : name_(std::move(name)), hooks_(std::move(hooks)), journal_(journal) {}
  void PollEvents() override { Note("PollEvents"); }
  void PhysicsStep(float) override { Note("PhysicsStep"); }
  void AfterPhysicsStep() override { Note("AfterPhysicsStep"); }
  void BeforeRender() override { Note("BeforeRender"); }
  void Present() override { Note("Present"); }
  void OnSceneLoaded(Scene&) override { Note("OnSceneLoaded"); }

 private:
  void Note(const char* hook) {
    if (hooks_.count(hook)) journal_.push_back(std::string(hook) + ":" + name_);
  }
  std::string name_;
  std::set<std::string> hooks_;
  std::vector<std::string>& journal_;
};

// The game's run: each module, its phase and the hooks the real one has, in the order the boot adds them.
struct GameModule {
  const char* name;
  ModulePhase phase;
  std::set<std::string> hooks;
};
const std::vector<GameModule>& GameModules() {
  static const std::vector<GameModule> modules = {
      {"physics", ModulePhase::Simulation, {"PhysicsStep", "AfterPhysicsStep"}},
      {"bot", ModulePhase::Input, {"PollEvents"}},
      {"tweens", ModulePhase::Tween, {"BeforeRender"}},
      {"ui", ModulePhase::Ui, {"PollEvents", "BeforeRender", "OnSceneLoaded"}},
      {"display", ModulePhase::Render, {"PollEvents", "Present", "OnSceneLoaded"}},
      {"notifications", ModulePhase::Services, {"PollEvents"}},
      {"ads", ModulePhase::Services, {"PollEvents"}},
      {"pauses", ModulePhase::Services, {"PollEvents"}},
  };
  return modules;
}

// One scene load and one frame with one fixed step.
void RunOnce(TestWorld& world) {
  world.AddScene("Empty", R"({"objects": []})");
  EXPECT_TRUE(world.Load("Empty"));
  world.engine().Frame(0.02f);
}

TEST(ModulePhaseTest, PhasesGiveTheOrderTheBootsCallOrderGave) {
  std::vector<std::string> byCallOrder;
  {
    TestWorld world;
    std::vector<std::unique_ptr<RecordingModule>> modules;
    for (const GameModule& m : GameModules()) {
      modules.push_back(std::make_unique<RecordingModule>(m.name, m.hooks, byCallOrder));
      world.engine().AddModule(modules.back().get());
    }
    RunOnce(world);
    for (auto& m : modules) world.engine().RemoveModule(m.get());
  }
  std::vector<std::string> byPhase;
  {
    TestWorld world;
    std::vector<std::unique_ptr<RecordingModule>> modules;
    std::vector<Registration> registrations;
    // Added backwards, services aside: only the phases and the services' order among themselves count.
    const auto& game = GameModules();
    for (auto it = game.rbegin(); it != game.rend(); ++it) {
      if (it->phase == ModulePhase::Services) continue;
      modules.push_back(std::make_unique<RecordingModule>(it->name, it->hooks, byPhase));
      registrations.push_back(world.engine().AddModule(it->phase, *modules.back()));
    }
    for (const GameModule& m : game) {
      if (m.phase != ModulePhase::Services) continue;
      modules.push_back(std::make_unique<RecordingModule>(m.name, m.hooks, byPhase));
      registrations.push_back(world.engine().AddModule(m.phase, *modules.back()));
    }
    RunOnce(world);
  }
  EXPECT_EQ(byPhase, byCallOrder);
  EXPECT_THAT(byPhase, ElementsAre("OnSceneLoaded:ui", "OnSceneLoaded:display", "PollEvents:bot", "PollEvents:ui",
                                   "PollEvents:display", "PollEvents:notifications", "PollEvents:ads",
                                   "PollEvents:pauses", "PhysicsStep:physics", "AfterPhysicsStep:physics",
                                   "BeforeRender:tweens", "BeforeRender:ui", "Present:display"));
}

TEST(ModulePhaseTest, ADroppedRegistrationTakesItsModuleOutEvenAfterTheEngine) {
  std::vector<std::string> journal;
  RecordingModule ui("ui", {"PollEvents"}, journal);
  RecordingModule bot("bot", {"PollEvents"}, journal);
  Registration outlivesTheEngine;
  {
    TestWorld world;
    Registration uiModule = world.engine().AddModule(ModulePhase::Ui, ui);
    outlivesTheEngine = world.engine().AddModule(ModulePhase::Input, bot);
    world.Step();
    uiModule.Reset();
    world.Step();
  }
  outlivesTheEngine.Reset();  // the engine is gone: nothing to take out, nothing touched
  EXPECT_THAT(journal, ElementsAre("PollEvents:bot", "PollEvents:ui", "PollEvents:bot"));
}

}  // namespace
}  // namespace wc::testing
