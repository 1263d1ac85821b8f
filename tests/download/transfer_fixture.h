#pragma once
// Releases, objects and a transfer context for the download tests.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "download/speed_limiter.h"
#include "download/transfer_context.h"
#include "install/plan_install.h"
#include "server/http_client.h"
#include "support/fake_clock.h"

namespace ludorin::test {

// `size` bytes that differ with `seed`.
std::string object_bytes(std::size_t size, int seed = 1);

FileEntry entry_for(const std::string& path, const std::string& content);

// A request for release `id` ("Spiel" version "1.0") from `server_text`
// with `files` still to fetch.
InstallRequest request_for(const std::string& id, const std::string& server_text, std::vector<FileEntry> files,
                           const std::filesystem::path& install_dir = {});

// Puts the object where a folder server keeps it.
void publish(const std::filesystem::path& server_folder, const std::string& id, const std::string& content);

// The shared parts of transfers on a hand-moved clock: a limited transfer
// waits by moving the clock, never in real time.
struct TransferRig {
  explicit TransferRig(HttpClientOptions http_options = {.stall_timeout = std::chrono::milliseconds(200)})
      : http(std::move(http_options)) {}

  FakeClock clock;
  HttpClient http;
  SpeedLimiter limiter{clock, [this](std::chrono::nanoseconds d) { clock.advance(d); }};
  std::atomic<std::uint64_t> limit{0};
  std::atomic<std::uint64_t> bytes_this_run{0};
  std::atomic<int> repaints{0};
  std::function<void()> repaint = [this] { ++repaints; };
  TransferContext context{clock, http, limiter, limit, bytes_this_run, repaint};
};

}  // namespace ludorin::test
