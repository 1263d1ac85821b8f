#pragma once
#include <chrono>
#include <thread>

namespace ludorin::test {

// Polls `done` until it holds; gives up after a generous bound so a broken
// build fails instead of hanging. Returns whether it held.
template <class Done>
bool wait_until(Done done, std::chrono::seconds bound = std::chrono::seconds(30)) {
  const auto give_up = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace ludorin::test
