#include "core/paths.h"

#include <gtest/gtest.h>

namespace ludorin {
namespace {

// What a load remembers about unusable files belongs to the data directory
// it was given: copies handed to workers share it, another one does not.
TEST(DataDir, MarksBelongToTheDirectory) {
  const DataDir dir("/a");
  const DataDir copy = dir;
  const DataDir other("/a");
  dir.disregarded_state().mark();
  EXPECT_TRUE(copy.disregarded_state().pending());
  EXPECT_FALSE(copy.disregarded_config().pending());
  EXPECT_FALSE(other.disregarded_state().pending());
}

}  // namespace
}  // namespace ludorin
