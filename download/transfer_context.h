#pragma once
// What all transfers of one download queue share.

#include <atomic>
#include <cstdint>
#include <functional>

#include "core/clock.h"
#include "download/speed_limiter.h"
#include "server/http_client.h"

namespace ludorin {

struct TransferContext {
  const Clock& clock;
  HttpClient& http;
  SpeedLimiter& limiter;
  const std::atomic<std::uint64_t>& limit;  // bytes per second, 0: none
  std::atomic<std::uint64_t>& bytes_this_run;
  const std::function<void()>& repaint;
  // Raised when another transfer of the same job failed: this one stops as
  // for a pause, keeping its partial file, without the job being paused.
  const std::atomic<bool>* halted = nullptr;
  // Raised once a transfer of the job learnt that the server multiplexes
  // its connection: the job may then keep more objects in flight.
  std::atomic<bool>* multiplexed = nullptr;
  // How many transfers of the job may run at once; they share the memory
  // that waits between receiving and writing.
  std::size_t transfers = 1;
};

}  // namespace ludorin
