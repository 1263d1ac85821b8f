#pragma once
// Bytes that one thread receives and other threads consume, each at its own
// pace: the producer fills buffers of a small ring, and every stage (say, a
// digest and a file) runs on a thread of its own and sees every buffer, in
// order. A buffer is refilled once all stages are done with it, so the
// slowest of producer and stages sets the pace, not their sum, and memory
// stays at the ring's size.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/error.h"

namespace ludorin {

class BytePipeline {
 public:
  // Called with consecutive pieces of the stream; an error stops every
  // stage, and the producer gets it at its next call.
  using Stage = std::function<Status(std::string_view)>;

  // `buffers` buffers of `buffer_size` bytes each (both at least 1).
  BytePipeline(std::vector<Stage> stages, std::size_t buffers, std::size_t buffer_size);
  // Finishes, so no stage runs once its owner is gone.
  ~BytePipeline();
  BytePipeline(const BytePipeline&) = delete;
  BytePipeline& operator=(const BytePipeline&) = delete;

  // Copies `bytes` into the ring, handing each buffer on as it fills; waits
  // while every buffer is still in use. The first stage error, if any.
  Status append(std::string_view bytes);
  // Hands on what is gathered without waiting for a full buffer, so that a
  // slow stream reaches its stages promptly.
  Status flush();
  // Hands on what is gathered, waits until every stage has seen every byte
  // and joins their threads. The first stage error, if any; later calls
  // return it again. Nothing may be appended afterwards.
  Status finish();

  // Buffers the producer has handed on since the start.
  std::uint64_t handed_on() const;

 private:
  struct Slot {
    std::unique_ptr<char[]> bytes;
    std::size_t length = 0;
  };

  // Waits for a free buffer; false once a stage failed.
  bool wait_for_free();
  void hand_on();
  void run_stage(std::size_t stage);
  Status first_error() const;

  const std::vector<Stage> stages_;
  const std::size_t buffer_size_;
  std::vector<Slot> ring_;
  std::vector<std::thread> threads_;  // started with the first buffer handed on

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t produced_ = 0;          // buffers handed on
  std::vector<std::uint64_t> consumed_;  // per stage, buffers done
  std::optional<Error> error_;
  bool closing_ = false;

  // The producer's own: the buffer being filled, not yet handed on.
  std::size_t filling_ = 0;
  bool filling_ready_ = false;
  bool finished_ = false;
};

}  // namespace ludorin
