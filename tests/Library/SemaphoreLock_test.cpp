// The scoped lock: what it records, and that it excludes.
#include "Library/SemaphoreLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(SemaphoreLock, RecordsItsCallSiteWhenTakenAndReleased) {
  const std::string long_file(200, 'p');
  struct Site {
    const char* file;  // null: a lock without a call site
    int32_t line;
    std::string taken;
    std::string released;
  };
  const Site sites[] = {
      {"src/Library/LogFile.cpp", 118, "After wait: File: src/Library/LogFile.cpp, Line: 118",
       "Before signal: File: src/Library/LogFile.cpp, Line: 118"},
      {nullptr, 0, "After wait: File: , Line: 0", "Before signal: File: , Line: 0"},
      // The kept file name is cut to 127 characters, the record to 127 as well.
      {long_file.c_str(), 9, ("After wait: File: " + long_file).substr(0, 127),
       ("Before signal: File: " + long_file).substr(0, 127)},
  };
  for (const Site& site : sites) {
    SCOPED_TRACE(site.taken);
    GSemaphore semaphore("lock", true);
    {
      auto lock = site.file != nullptr
                      ? std::make_unique<SemaphoreLock>(&semaphore, site.file, site.line)
                      : std::make_unique<SemaphoreLock>(&semaphore);
      EXPECT_EQ(semaphore.state(), 0);
      EXPECT_EQ(semaphore.last_operation(), site.taken);
    }
    EXPECT_EQ(semaphore.state(), 1);
    EXPECT_EQ(semaphore.last_operation(), site.released);
  }
}

// Without ThreadSanitizer the exclusion shows itself: no two threads are ever
// inside at once, and no increment of the plain counter is lost.
TEST(SemaphoreLock, OneThreadAtATime) {
  GSemaphore outer("outer", true), inner("inner", true);
  constexpr int kThreads = 8, kRounds = 2000;
  std::atomic<int> inside{0}, overlaps{0};
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        SemaphoreLock lock(&outer, __FILE__, __LINE__);
        if (inside.fetch_add(1) != 0) overlaps.fetch_add(1);
        if ((round + t) % 4 == 0) {
          SemaphoreLock nested(&inner);  // released before `lock`
          ++counter;
        } else {
          ++counter;
        }
        inside.fetch_sub(1);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_EQ(counter, long{kThreads} * kRounds);
  EXPECT_EQ(outer.state(), 1);
  EXPECT_EQ(inner.state(), 1);
}

}  // namespace
