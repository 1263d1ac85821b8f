#pragma once
// Fixture for tests that read or write the data directory: a private one
// per test that does not exist yet, with marks of its own.

#include <gtest/gtest.h>

#include "core/paths.h"
#include "support/temp_dir.h"

namespace ludorin::test {

class DataHomeTest : public ::testing::Test {
 protected:
  TempHome home;
  DataDir dir{home.data_dir()};
};

}  // namespace ludorin::test
