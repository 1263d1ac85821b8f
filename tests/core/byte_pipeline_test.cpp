#include "core/byte_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace ludorin {
namespace {

std::string pattern(std::size_t length) {
  std::string bytes(length, '\0');
  std::uint32_t x = 12345;
  for (char& c : bytes) {
    x = x * 1103515245 + 12345;
    c = static_cast<char>(x >> 24);
  }
  return bytes;
}

// Every stage sees the whole stream in order, however the producer cuts it
// and whatever the buffer size.
TEST(BytePipeline, EveryStageSeesTheStreamInOrder) {
  struct Case {
    std::size_t length, buffers, buffer_size;
  };
  const Case cases[] = {
      {0, 4, 16},        // nothing at all
      {10, 4, 16},       // less than one buffer: handled without threads
      {16, 4, 16},       // exactly one buffer
      {10000, 1, 7},     // one buffer, many hand-overs
      {1 << 20, 3, 4096},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.length << " bytes, " << c.buffers << " x " << c.buffer_size);
    const std::string source = pattern(c.length);
    std::string first, second;
    BytePipeline pipeline({[&](std::string_view b) -> Status { first.append(b); return {}; },
                           [&](std::string_view b) -> Status { second.append(b); return {}; }},
                          c.buffers, c.buffer_size);
    std::size_t at = 0, step = 1;
    while (at < source.size()) {
      const std::size_t n = std::min(step, source.size() - at);
      ASSERT_TRUE(pipeline.append(std::string_view(source).substr(at, n)));
      at += n;
      step = step * 3 % 1000 + 1;
    }
    ASSERT_TRUE(pipeline.finish());
    EXPECT_EQ(first, source);
    EXPECT_EQ(second, source);
  }
}

// Flushed pieces reach the stages without waiting for a full buffer.
TEST(BytePipeline, FlushHandsOnASmallPieceAtOnce) {
  std::mutex mutex;
  std::condition_variable arrived;
  std::string seen;
  BytePipeline pipeline({[&](std::string_view b) -> Status {
                           std::lock_guard lock(mutex);
                           seen.append(b);
                           arrived.notify_all();
                           return {};
                         }},
                        4, 1 << 20);
  ASSERT_TRUE(pipeline.append("klein"));
  ASSERT_TRUE(pipeline.flush());
  {
    std::unique_lock lock(mutex);
    arrived.wait(lock, [&] { return seen == "klein"; });
  }
  ASSERT_TRUE(pipeline.append("er"));
  ASSERT_TRUE(pipeline.finish());
  EXPECT_EQ(seen, "kleiner");
}

// A failing stage stops the others and the producer; what the others saw
// is a prefix of the stream, and the failing stage is not asked again.
TEST(BytePipeline, AStageErrorStopsTheStreamWithItsError) {
  constexpr std::size_t kBuffer = 1000;
  const std::string source = pattern(100 * kBuffer);
  std::string written;
  int calls = 0;
  BytePipeline pipeline({[&](std::string_view b) -> Status {
                           if (++calls == 3) return fail(std::string("Kein Platz mehr"));
                           written.append(b);
                           return {};
                         }},
                        2, kBuffer);
  Status appended;
  for (std::size_t at = 0; at < source.size() && appended; at += kBuffer)
    appended = pipeline.append(std::string_view(source).substr(at, kBuffer));
  ASSERT_FALSE(appended) << "the producer learns of the failure before the stream ends";
  EXPECT_EQ(appended.error().message(), "Kein Platz mehr");
  const Status finished = pipeline.finish();
  ASSERT_FALSE(finished);
  EXPECT_EQ(finished.error().message(), "Kein Platz mehr");
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(written, source.substr(0, 2 * kBuffer));
}

// The producer runs at most a ring ahead of the slowest stage: while that
// stage holds buffer i, no more than i + ring buffers were handed on. The
// slow stage waits for the producer to get as far ahead as it can, so an
// unbounded producer would be caught.
TEST(BytePipeline, TheProducerStaysWithinTheRing) {
  constexpr std::size_t kRing = 3, kBuffer = 64, kTotal = 20;
  BytePipeline* self = nullptr;
  std::uint64_t call = 0;
  std::uint64_t furthest_ahead = 0;
  BytePipeline pipeline({[](std::string_view) -> Status { return {}; },
                         [&](std::string_view) -> Status {
                           const std::uint64_t reachable = std::min<std::uint64_t>(call + kRing, kTotal);
                           while (self->handed_on() < reachable) std::this_thread::yield();
                           furthest_ahead = std::max(furthest_ahead, self->handed_on() - call);
                           ++call;
                           return {};
                         }},
                        kRing, kBuffer);
  self = &pipeline;
  ASSERT_TRUE(pipeline.append(std::string(kTotal * kBuffer, 'x')));
  ASSERT_TRUE(pipeline.finish());
  EXPECT_EQ(call, kTotal);
  EXPECT_EQ(furthest_ahead, kRing);
}

}  // namespace
}  // namespace ludorin
