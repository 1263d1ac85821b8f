#include "core/background_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace ludorin {
namespace {

// Items come from several threads; wait() returns once each is done, with
// the failure among them, and starts clean for the next round.
TEST(BackgroundWork, WaitCoversEveryItemAddedAndReportsAFailureOnce) {
  std::mutex mutex;
  std::set<int> done;
  BackgroundWork<int> work(3, [&](const int& item) -> Status {
    {
      std::lock_guard lock(mutex);
      done.insert(item);
    }
    if (item == 17) return fail(std::string("Eintrag 17 misslungen"));
    return {};
  });
  {
    std::vector<std::jthread> adders;
    for (int t = 0; t < 4; ++t)
      adders.emplace_back([&work, t] {
        for (int i = t; i < 100; i += 4) work.add(i);
      });
  }
  const Status first = work.wait();
  ASSERT_FALSE(first);
  EXPECT_EQ(first.error().text(), "Eintrag 17 misslungen");
  EXPECT_EQ(done.size(), 100u);

  work.add(200);
  EXPECT_TRUE(work.wait()) << "the failure was reported already";
  EXPECT_TRUE(done.contains(200));
  EXPECT_TRUE(work.wait()) << "nothing pending";
}

// Going away finishes what was handed in: nothing is dropped half done.
TEST(BackgroundWork, TheDestructorFinishesPendingItems) {
  std::atomic<int> done{0};
  {
    BackgroundWork<int> work(2, [&](const int&) -> Status {
      ++done;
      return {};
    });
    for (int i = 0; i < 50; ++i) work.add(i);
  }
  EXPECT_EQ(done.load(), 50);
}

}  // namespace
}  // namespace ludorin
