#include "support/posix/peak_memory.h"

#include <malloc.h>

#include <fstream>
#include <string>

namespace ludorin::test {

namespace {

// A "Vm…:" line of /proc/self/status, in bytes.
std::size_t status_bytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string name;
  std::size_t kib = 0;
  while (status >> name) {
    if (name == field) {
      status >> kib;
      return kib * 1024;
    }
    status.ignore(1 << 20, '\n');
  }
  return 0;
}

}  // namespace

std::size_t peak_memory_of(const std::function<void()>& work) {
  malloc_trim(0);
  // "5" resets the peak resident size (VmHWM) to the current one.
  std::ofstream("/proc/self/clear_refs") << "5";
  const std::size_t before = status_bytes("VmRSS:");
  work();
  const std::size_t peak = status_bytes("VmHWM:");
  return peak > before ? peak - before : 0;
}

}  // namespace ludorin::test
