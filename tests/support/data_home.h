#pragma once
// Fixture for tests that read or write the data directory: a private, empty
// data directory per test, and the process-wide marks of disregarded files
// cleared before and after, because every test in the binary shares them.

#include <gtest/gtest.h>

#include "core/disregarded_file.h"
#include "support/temp_dir.h"

namespace ludorin::test {

class DataHomeTest : public ::testing::Test {
 protected:
  DataHomeTest() { clear_marks(); }
  ~DataHomeTest() override { clear_marks(); }

  static void clear_marks() {
    disregarded_config_file().clear();
    disregarded_state_file().clear();
  }

  TempHome home;
};

}  // namespace ludorin::test
