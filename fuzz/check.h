#pragma once
// What a fuzz target calls when an input breaks a promise of the code under
// test: the broken promise and the texts involved go to standard error, and
// the abort makes libFuzzer keep the input as a finding.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace ludorin::fuzz {

inline std::string_view text_of(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

[[noreturn]] inline void finding(std::string_view what, std::string_view first = {},
                                 std::string_view second = {}) {
  std::fprintf(stderr, "FINDING: %.*s\n", static_cast<int>(what.size()), what.data());
  if (!first.empty()) std::fprintf(stderr, "--- first\n%.*s\n", static_cast<int>(first.size()), first.data());
  if (!second.empty()) std::fprintf(stderr, "--- second\n%.*s\n", static_cast<int>(second.size()), second.data());
  std::abort();
}

inline void check(bool ok, std::string_view what, std::string_view first = {},
                  std::string_view second = {}) {
  if (!ok) finding(what, first, second);
}

}  // namespace ludorin::fuzz
