// The interlocked value as the semaphore's 32-bit counter and as a holder of
// pointers at their full width.
#include "Library/InterlockedValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

TEST(InterlockedValue, CountsAsASigned32BitValue) {
  EXPECT_EQ(InterlockedValue(true).Value(), 1);
  EXPECT_EQ(InterlockedValue(false).Value(), 0);
  InterlockedValue value(int32_t{1});
  EXPECT_EQ(value.Decrement(), 0);
  EXPECT_EQ(value.Decrement(), -1);
  EXPECT_EQ(value.Decrement(), -2);
  EXPECT_EQ(value.Increment(), -1);
  EXPECT_EQ(value.Increment(), 0);
  EXPECT_EQ(value.Increment(), 1);
  EXPECT_EQ(value.Increment(), 2);
  EXPECT_EQ(value = -5, -5);
  EXPECT_EQ(static_cast<int32_t>(value), -5);
  EXPECT_EQ(value = INT32_MAX, INT32_MAX);
  EXPECT_EQ(value.Value(), INT32_MAX);
  EXPECT_EQ(value = INT32_MIN, INT32_MIN);
  EXPECT_EQ(value.Increment(), INT32_MIN + 1);
}

TEST(InterlockedValue, HoldsAPointerWhole) {
  int object = 0;
  // A pointer with its top bits set where pointers are 64 bits wide.
  void* const wide = reinterpret_cast<void*>(~uintptr_t{0} - 0xFEDCBA9u);
  InterlockedValue value(&object);
  EXPECT_EQ(value.Pointer(), &object);
  EXPECT_EQ(value = wide, wide);
  EXPECT_EQ(value.Pointer(), wide);
  EXPECT_EQ(value = static_cast<void*>(nullptr), nullptr);
  EXPECT_EQ(value.Pointer(), nullptr);
  EXPECT_EQ(value.Value(), 0);
}

// Every result of a concurrent increment is handed out exactly once, and as
// many concurrent decrements bring the value back.
TEST(InterlockedValue, ConcurrentStepsLoseNothing) {
  constexpr int kThreads = 8, kSteps = 20000;
  InterlockedValue value(int32_t{0});
  std::vector<std::vector<int32_t>> seen(kThreads);
  const auto run = [&](bool up) {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        for (int i = 0; i < kSteps; ++i)
          seen[t].push_back(up ? value.Increment() : value.Decrement());
      });
    }
    for (std::thread& thread : threads) thread.join();
  };
  run(true);
  EXPECT_EQ(value.Value(), kThreads * kSteps);
  std::vector<int32_t> all;
  for (const auto& results : seen) all.insert(all.end(), results.begin(), results.end());
  std::sort(all.begin(), all.end());
  for (size_t i = 0; i < all.size(); ++i) ASSERT_EQ(all[i], static_cast<int32_t>(i + 1));
  run(false);
  EXPECT_EQ(value.Value(), 0);
}

}  // namespace
