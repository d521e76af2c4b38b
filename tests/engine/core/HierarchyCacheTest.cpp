// The answers the engine keeps instead of working them out on every call: whether an object is active in its
// hierarchy, component casts, and context lookups. Each must change as soon as what it depends on changes.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/ComponentCast.h"
#include "engine/core/Context.h"
#include "tests/support/TestWorld.h"

namespace wc::testing {
namespace {

// The answer by walking the parent chain, as every call used to.
bool WalkedActive(const GameObject& o) {
  // Starts at the object itself, so its own flag counts too, and ends after the root, whose parent
  // is null.
  for (const Transform* t = &o.transform(); t; t = t->parent()) {
    if (!t->gameObject().activeSelf()) return false;
  }
  return true;
}

// One row of the table: a change to the small hierarchy and the answers expected after it. A plain
// function pointer is enough because the lambdas capture nothing.
struct HierarchyCase {
  const char* what;
  // Acts on a root R with child C and grandchild G, and a second root S.
  void (*act)(GameObject& r, GameObject& c, GameObject& g, GameObject& s);
  // Expected activeInHierarchy of R, C and G once act has run; S has no column and is checked only
  // against the parent walk.
  bool rActive, cActive, gActive;
};

class ActiveInHierarchy : public ::testing::TestWithParam<HierarchyCase> {};

TEST_P(ActiveInHierarchy, FollowsSetActiveAndReparenting) {
  TestWorld world;
  // An empty scene leaves just the four objects made below.
  world.AddScene("Empty", R"({"objects": []})");
  ASSERT_TRUE(world.Load("Empty"));
  Engine& engine = world.engine();
  GameObject* r = engine.CreateGameObject("R");
  GameObject* c = engine.CreateGameObject("C", &r->transform());
  GameObject* g = engine.CreateGameObject("G", &c->transform());
  GameObject* s = engine.CreateGameObject("S");
  GetParam().act(*r, *c, *g, *s);
  EXPECT_EQ(r->activeInHierarchy(), GetParam().rActive) << GetParam().what;
  EXPECT_EQ(c->activeInHierarchy(), GetParam().cActive) << GetParam().what;
  EXPECT_EQ(g->activeInHierarchy(), GetParam().gActive) << GetParam().what;
  // The walk recomputes each answer from the activeSelf flags, so a kept answer that went stale
  // shows up even for S.
  for (GameObject* o : {r, c, g, s}) {
    EXPECT_EQ(o->activeInHierarchy(), WalkedActive(*o)) << GetParam().what << " " << o->name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ActiveInHierarchy,
    ::testing::Values(
        HierarchyCase{"nothing changed", [](GameObject&, GameObject&, GameObject&, GameObject&) {}, true, true, true},
        HierarchyCase{"root off", [](GameObject& r, GameObject&, GameObject&, GameObject&) { r.SetActive(false); },
                      false, false, false},
        HierarchyCase{"root off and on again",
                      [](GameObject& r, GameObject&, GameObject&, GameObject&) {
                        r.SetActive(false);
                        r.SetActive(true);
                      },
                      true, true, true},
        HierarchyCase{"child off, then the root off and on: the child stays off",
                      [](GameObject& r, GameObject& c, GameObject&, GameObject&) {
                        // C's own flag is separate from the answer it inherits. Turning R on again
                        // restores R, but C's flag is still off, so C and G stay inactive.
                        c.SetActive(false);
                        r.SetActive(false);
                        r.SetActive(true);
                      },
                      true, false, false},
        HierarchyCase{"child moved under an inactive root",
                      [](GameObject&, GameObject& c, GameObject&, GameObject& s) {
                        // S is already off when C arrives, so the move itself must update C and,
                        // below it, G. R is left behind and stays active.
                        s.SetActive(false);
                        c.transform().SetParent(&s.transform());
                      },
                      true, false, false},
        HierarchyCase{"grandchild moved out from under an inactive child to the top",
                      [](GameObject&, GameObject& c, GameObject& g, GameObject&) {
                        // While G is under C it is inactive through C alone. At the top no
                        // ancestor holds it back, and its own flag was never cleared, so it
                        // becomes active.
                        c.SetActive(false);
                        g.transform().SetParent(nullptr);
                      },
                      true, false, true},
        HierarchyCase{"inactive grandchild moved under an active root stays off",
                      [](GameObject&, GameObject&, GameObject& g, GameObject& s) {
                        // An active new parent must not switch G on: its own flag decides first.
                        g.SetActive(false);
                        g.transform().SetParent(&s.transform());
                      },
                      true, true, false}));

// Covers objects built from scene data, where no SetActive call has announced the inactive state.
// Kid and Grandkid carry no flag of their own and are inactive only through Off, while OffKid is
// inactive under an active parent.
TEST(ActiveInHierarchyFromFile, ChildrenOfAnInactiveObjectStartInactive) {
  TestWorld world;
  world.AddScene("Nested", R"({"objects": [
    {"name": "Off", "active": false, "children": [{"name": "Kid", "children": [{"name": "Grandkid"}]}]},
    {"name": "On", "children": [{"name": "OffKid", "active": false}]}]})");
  ASSERT_TRUE(world.Load("Nested"));
  for (const char* name : {"Off", "Kid", "Grandkid", "OffKid"}) {
    GameObject* o = world.Find(name);
    ASSERT_NE(o, nullptr) << name;
    EXPECT_FALSE(o->activeInHierarchy()) << name;
  }
  EXPECT_TRUE(world.Find("On")->activeInHierarchy());
  // One call on the top object must reach Grandkid two levels down.
  world.Find("Off")->SetActive(true);
  EXPECT_TRUE(world.Find("Grandkid")->activeInHierarchy());
}

// An interface that sits after other bases, so a cast to it moves the pointer.
struct Padding {
  virtual ~Padding() = default;
  double pad[3] = {};
};
struct Pokeable {
  virtual ~Pokeable() = default;
  virtual int Poke() = 0;
};
// The order of the bases matters: Pokeable comes after Component and Padding, so its pointer
// differs from the Component pointer. A cast that reused the address unchanged would call Poke
// through the wrong part of the object.
struct Poked final : Component, Padding, Pokeable {
  int value = 0;
  int Poke() override { return value; }
};
// Has no Pokeable base, so the cast must give null.
struct NotPokeable final : Component {};

TEST(ComponentCastTest, AnswersAsDynamicCastForEveryObjectOfAClass) {
  std::vector<std::unique_ptr<Component>> all;
  // Multiples of 3 become NotPokeable, 14 of the 40, and the rest are Poked. Mixing them makes
  // successive casts switch between classes, so an answer kept for one class must not be given for
  // the other.
  for (int i = 0; i < 40; ++i) {
    if (i % 3 == 0) {
      all.push_back(std::make_unique<NotPokeable>());
    } else {
      auto p = std::make_unique<Poked>();
      // A different value per object shows whether a cast landed in the right one, not merely in
      // one of the right class.
      p->value = i;
      all.push_back(std::move(p));
    }
  }
  for (int round = 0; round < 2; ++round) {  // the second round answers from what the first one learnt
    for (auto& c : all) {
      Pokeable* cast = ComponentCast<Pokeable>(c.get());
      EXPECT_EQ(cast, dynamic_cast<Pokeable*>(c.get()));
      if (cast) {
        // The static_cast reaches the value without using the interface, which gives Poke an
        // independent number to match.
        EXPECT_EQ(cast->Poke(), static_cast<Poked*>(c.get())->value);
      }
      const Component* constant = c.get();
      EXPECT_EQ(ComponentCast<const Pokeable>(constant), dynamic_cast<const Pokeable*>(constant));
    }
  }
  // Null goes in and comes out, as with dynamic_cast; there is no object whose class could be
  // looked up.
  EXPECT_EQ(ComponentCast<Pokeable>(static_cast<Component*>(nullptr)), nullptr);
}

struct Service {
  int value = 0;
};

TEST(ContextLookupTest, AKeptAnswerGivesWayToAReplacementARemovalAndAnotherContext) {
  Context a, b;
  // Distinct values tell which object answered.
  Service first{1}, second{2}, other{3};
  a.Install(&first);
  b.Install(&other);
  EXPECT_EQ(a.Get<Service>().value, 1);
  EXPECT_EQ(a.Get<Service>().value, 1);
  // The same type is asked of another context between two lookups in a, so an answer kept per type
  // alone would return 1 here or 3 on the next line.
  EXPECT_EQ(b.Get<Service>().value, 3);
  EXPECT_EQ(a.Get<Service>().value, 1);
  // Installing over an existing entry replaces it without a Remove, and the next Get must see 2 at
  // once.
  a.Install(&second);
  EXPECT_EQ(a.Get<Service>().value, 2);
  a.Remove<Service>();
  EXPECT_THROW(a.Get<Service>(), std::logic_error);
  {
    // Providing after a removal must end the earlier "missing" answer, and the end of the token's
    // block must bring it back. The entry in b stays untouched throughout.
    Context::Token t = a.Provide(first);
    EXPECT_EQ(a.Get<Service>().value, 1);
  }
  EXPECT_THROW(a.Get<Service>(), std::logic_error);
  EXPECT_EQ(b.Get<Service>().value, 3);
}

}  // namespace
}  // namespace wc::testing
