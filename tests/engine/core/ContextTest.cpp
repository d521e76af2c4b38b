/*
 * Registers objects in a Context by their type, looks them up again, and checks when entries
 * disappear. Tokens tie an entry to a C++ scope, so the tests use inner blocks to end them and
 * then look at what is left. The last test covers the separate notion of a current context, which
 * Scope objects set and restore.
 */
#include "engine/core/Context.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace wc {
namespace {

// Counts living instances through a caller's int, which must outlive them.
struct Counter {
  explicit Counter(int* alive) : alive(alive) { ++*alive; }
  ~Counter() { --*alive; }
  int* alive;
};

// The alias marks a type that Get creates when it is missing; without it Get throws, as it does
// for NotThere.
struct Lazy {
  using CreatedOnFirstUse = void;
  int value = 7;
};

struct NotThere {};

TEST(ContextTest, MissingEntryNamesItsType) {
  Context ctx;
  EXPECT_EQ(ctx.Find<NotThere>(), nullptr);
  try {
    ctx.Get<NotThere>();
    FAIL() << "Get of a missing entry returned";
  } catch (const std::logic_error& e) {
    EXPECT_NE(std::string(e.what()).find("NotThere"), std::string::npos) << e.what();
  }
}

TEST(ContextTest, TokensWithdrawOwnedSharedAndBorrowedEntries) {
  int alive = 0;
  Context ctx;
  {
    Context::Token owned = ctx.Emplace<Counter>(&alive);
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(ctx.Get<Counter>().alive, &alive);
  }
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(ctx.Find<Counter>(), nullptr);

  auto shared = std::make_shared<Counter>(&alive);
  {
    Context::Token t = ctx.Provide(shared);
    EXPECT_EQ(ctx.FindShared<Counter>(), shared);
  }
  EXPECT_EQ(ctx.Find<Counter>(), nullptr);
  // Back to one owner: the context gave up its share when the token ended.
  EXPECT_EQ(shared.use_count(), 1);

  Counter local(&alive);
  {
    Context::Token t = ctx.Provide(local);
    EXPECT_EQ(&ctx.Get<Counter>(), &local);
    EXPECT_EQ(ctx.FindShared<Counter>(), nullptr);
  }
  EXPECT_EQ(ctx.Find<Counter>(), nullptr);
  EXPECT_EQ(alive, 2);  // the shared one and the borrowed one live on
}

TEST(ContextTest, ReplacedEntryKeepsTheNewOneWhenTheOldTokenGoes) {
  int alive = 0;
  Context ctx;
  Context::Token first = ctx.Emplace<Counter>(&alive);
  Context::Token second = ctx.Emplace<Counter>(&alive);
  // The second Emplace destroys the first object at once, although its token is still held.
  EXPECT_EQ(alive, 1);
  // A token of a replaced entry must not withdraw the replacement.
  first.Release();
  EXPECT_NE(ctx.Find<Counter>(), nullptr);
  second.Release();
  EXPECT_EQ(ctx.Find<Counter>(), nullptr);
}

TEST(ContextTest, SubsystemsMadeOnFirstUseLiveAsLongAsTheirContext) {
  Context ctx;
  EXPECT_EQ(ctx.Find<Lazy>(), nullptr);
  Lazy& made = ctx.Get<Lazy>();
  made.value = 9;
  EXPECT_EQ(&ctx.Get<Lazy>(), &made);
  Context other;
  EXPECT_EQ(other.Get<Lazy>().value, 7);
}

TEST(ContextTest, ScopesNestAndRestoreTheOuterContext) {
  // Compared with at the end instead of null, since a context may already be current.
  Context* before = Context::FindCurrent();
  Context outer, inner;
  {
    Context::Scope a(outer);
    EXPECT_EQ(&Context::Current(), &outer);
    {
      Context::Scope b(inner);
      EXPECT_EQ(&Context::Current(), &inner);
    }
    EXPECT_EQ(&Context::Current(), &outer);
  }
  EXPECT_EQ(Context::FindCurrent(), before);
}

}  // namespace
}  // namespace wc
