// Handles compare by the object they read: the same live object, or nothing at all.
#include <gtest/gtest.h>

#include "tests/support/TestWorld.h"

namespace wc::testing {
namespace {

TEST(RefTest, EqualExactlyWhenTheyReadTheSameObjectOrBothReadEmpty) {
  TestWorld world;
  GameObject* a = world.engine().CreateGameObject("A");
  GameObject* b = world.engine().CreateGameObject("B");
  GameObject* doomed = world.engine().CreateGameObject("Doomed");
  // Both handles are made while the object lives, so they really pointed at something once, unlike
  // a handle that was never set.
  Ref<GameObject> stale(doomed);
  Ref<GameObject> alsoStale(doomed);
  Destroy(*doomed);
  // The frame lets the destruction take effect; the assertion below makes sure of it before the
  // table relies on stale handles.
  world.Step();
  ASSERT_TRUE(stale.IsEmpty());

  struct Case {
    const char* what;
    Ref<GameObject> left, right;
    bool equal;
  };
  // Everything that reads empty is equal, whether never set, null or destroyed. The live pair is
  // built once from a pointer and once from a reference, which must make no difference.
  const Case cases[] = {
      {"two never-set refs", Ref<GameObject>(), Ref<GameObject>(), true},
      {"never set and null", Ref<GameObject>(), Ref<GameObject>(nullptr), true},
      {"never set and destroyed", Ref<GameObject>(), stale, true},
      {"two refs of one destroyed object", stale, alsoStale, true},
      {"one live object", Ref<GameObject>(a), Ref<GameObject>(*a), true},
      {"two live objects", Ref<GameObject>(a), Ref<GameObject>(b), false},
      {"live and never set", Ref<GameObject>(a), Ref<GameObject>(), false},
      {"live and destroyed", Ref<GameObject>(a), stale, false},
  };
  // Each pair is compared both ways round, and != has to be the exact opposite of ==.
  for (const Case& c : cases) {
    EXPECT_EQ(c.left == c.right, c.equal) << c.what;
    EXPECT_EQ(c.right == c.left, c.equal) << c.what << " (the other way round)";
    EXPECT_EQ(c.left != c.right, !c.equal) << c.what;
  }
  EXPECT_TRUE(stale == nullptr);
}

}  // namespace
}  // namespace wc::testing
