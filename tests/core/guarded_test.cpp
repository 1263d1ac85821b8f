/*
 * Takes one guarded value through a plain lock, a held lock and a try_lock; copy and seen carry
 * over, so each step depends on those before it.
 */
#include "core/guarded.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace ludorin {
namespace {

// The views copy the shared state once per change, not once per frame.
TEST(GuardedCopy, CopiesOnlyAfterALockAndNeverWhileOneIsHeld) {
  Guarded<int> value(1);
  int copy = 0;
  // Starts at the largest value so that the first call copies even though nothing was locked
  // before.
  std::uint64_t seen = ~std::uint64_t{0};

  EXPECT_TRUE(value.copy_if_changed(copy, seen));
  EXPECT_EQ(copy, 1);
  EXPECT_FALSE(value.copy_if_changed(copy, seen)) << "nothing locked since";

  *value.lock() = 2;
  EXPECT_TRUE(value.copy_if_changed(copy, seen));
  EXPECT_EQ(copy, 2);

  {
    auto held = value.lock();
    *held = 3;
    EXPECT_FALSE(value.copy_if_changed(copy, seen)) << "a writer holds it";
    EXPECT_EQ(copy, 2);
  }
  EXPECT_TRUE(value.copy_if_changed(copy, seen)) << "the change made while held still arrives";
  EXPECT_EQ(copy, 3);

  // The lock ends with this statement, so the next copy can succeed.
  if (auto held = value.try_lock()) **held = 4;
  EXPECT_TRUE(value.copy_if_changed(copy, seen));
  EXPECT_EQ(copy, 4);
}

}  // namespace
}  // namespace ludorin
