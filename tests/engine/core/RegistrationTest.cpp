#include <gtest/gtest.h>

#include <utility>

#include "engine/core/Registration.h"

namespace wc::testing {
namespace {

TEST(RegistrationTest, WithdrawsOnceWhicheverWayItIsDropped) {
  int withdrawn = 0;
  {
    Registration kept([&] { ++withdrawn; });
    EXPECT_TRUE(kept.active());
  }
  EXPECT_EQ(withdrawn, 1);

  Registration early([&] { ++withdrawn; });
  early.Reset();
  early.Reset();
  EXPECT_FALSE(early.active());
  EXPECT_EQ(withdrawn, 2);

  Registration replaced([&] { ++withdrawn; });
  replaced = Registration([&] { withdrawn += 10; });  // the old entry goes when a new one takes its place
  EXPECT_EQ(withdrawn, 3);
  replaced.Reset();
  EXPECT_EQ(withdrawn, 13);
}

TEST(RegistrationTest, AMovedRegistrationWithdrawsFromItsNewHolderOnly) {
  int withdrawn = 0;
  Registration first([&] { ++withdrawn; });
  Registration second(std::move(first));
  EXPECT_FALSE(first.active());  // NOLINT(bugprone-use-after-move): a moved-from registration is empty
  first.Reset();
  EXPECT_EQ(withdrawn, 0);
  second.Reset();
  EXPECT_EQ(withdrawn, 1);
}

}  // namespace
}  // namespace wc::testing
