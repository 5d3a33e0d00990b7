// Planes for testing conversion kernels against their scalar rule: seeded
// random contents with guard bytes around every row (any write outside the
// rows shows as a changed guard), and fenced planes whose rows touch
// inaccessible pages (any read or write outside the rows faults).
#ifndef PARVENIX_TESTS_COLOUR_CONVERSION_PLANE_HARNESS_H
#define PARVENIX_TESTS_COLOUR_CONVERSION_PLANE_HARNESS_H

#include <gtest/gtest.h>
#include <sanitizer/asan_interface.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "colour_conversion/CpuFeatures.h"
#include "colour_conversion/CpuLevel.h"

// The seed of this run's random pictures: PARVENIX_TEST_SEED when set (to
// replay a failure), otherwise a fresh one; printed once either way.
inline uint32_t TestSeed() {
  static const uint32_t seed = [] {
    const char* given = std::getenv("PARVENIX_TEST_SEED");
    const uint32_t value = given != nullptr ? static_cast<uint32_t>(std::strtoul(given, nullptr, 0))
                                            : std::random_device{}();
    std::printf("random pictures: PARVENIX_TEST_SEED=%u\n", value);
    return value;
  }();
  return seed;
}

// The highest level whose kernels this processor can run; every level up to
// it is run, since a processor of one level has the instructions of those below.
inline int32_t HighestRunnableLevel() {
  FeatureMaskCache cache;
  return ChooseColorConvertSetup(HostCpu(), cache).level;
}

// Sets CpuDispatchLevel for a scope.
class ScopedDispatchLevel {
 public:
  explicit ScopedDispatchLevel(int32_t level) : saved_(CpuDispatchLevel) {
    CpuDispatchLevel = level;
  }
  ~ScopedDispatchLevel() { CpuDispatchLevel = saved_; }
  ScopedDispatchLevel(const ScopedDispatchLevel&) = delete;
  ScopedDispatchLevel& operator=(const ScopedDispatchLevel&) = delete;

 private:
  int32_t saved_;
};

// `rows` rows of `row_bytes` bytes at a signed step (|step| >= row_bytes), the
// top row `misalignment` bytes past a 64-byte boundary, with 64 guard bytes
// before and after. The whole buffer, guards included, is random from `seed`,
// so two planes made alike hold the same bytes. Under AddressSanitizer,
// Expose() makes every byte but the given spans of the rows unreadable, so a
// read past a row's end is reported where it happens.
class GuardedPlane {
 public:
  GuardedPlane(int32_t row_bytes, int32_t rows, int32_t step, int32_t misalignment, uint32_t seed)
      : step_(step) {
    const size_t span = static_cast<size_t>(rows - 1) * static_cast<size_t>(std::abs(step)) +
                        static_cast<size_t>(row_bytes);
    size_ = kGuard + static_cast<size_t>(misalignment) + span + kGuard;
    storage_.resize(size_ + 64);
    const uintptr_t raw = reinterpret_cast<uintptr_t>(storage_.data());
    base_ = storage_.data() + ((64 - raw % 64) % 64);
    std::mt19937 random(seed);
    for (size_t i = 0; i < size_; ++i) base_[i] = static_cast<uint8_t>(random());
    top_ = base_ + kGuard + misalignment;
    if (step < 0) top_ += static_cast<size_t>(rows - 1) * static_cast<size_t>(-step);
  }

  GuardedPlane(const GuardedPlane&) = delete;
  GuardedPlane& operator=(const GuardedPlane&) = delete;
  // The buffer moves with its pointers; the plane left behind owns nothing.
  GuardedPlane(GuardedPlane&& other) noexcept
      : storage_(std::move(other.storage_)),
        base_(other.base_),
        top_(other.top_),
        size_(other.size_),
        step_(other.step_) {
    other.base_ = nullptr;
    other.top_ = nullptr;
    other.size_ = 0;
  }

  ~GuardedPlane() { Unexpose(); }

  uint8_t* Top() const { return top_; }
  int32_t Step() const { return step_; }
  uint8_t* Row(int32_t r) const { return top_ + static_cast<ptrdiff_t>(r) * step_; }

  // Only the first `bytes` bytes of rows 0 to `rows` - 1 stay accessible.
  void Expose(int32_t bytes, int32_t rows) const {
    ASAN_POISON_MEMORY_REGION(base_, size_);
    for (int32_t r = 0; r < rows; ++r) ASAN_UNPOISON_MEMORY_REGION(Row(r), bytes);
  }
  void Unexpose() const {
    if (base_ != nullptr) ASAN_UNPOISON_MEMORY_REGION(base_, size_);
  }

  // Every byte of the buffer, guards included, equal; reports the first difference.
  ::testing::AssertionResult SameAs(const GuardedPlane& other) const {
    Unexpose();
    other.Unexpose();
    if (size_ != other.size_ || top_ - base_ != other.top_ - other.base_) {
      return ::testing::AssertionFailure() << "different layouts";
    }
    for (size_t i = 0; i < size_; ++i) {
      if (base_[i] != other.base_[i]) {
        const ptrdiff_t from_top = (base_ + i) - top_;
        return ::testing::AssertionFailure()
               << "byte " << from_top << " from the top row's start: " << int{base_[i]}
               << " instead of " << int{other.base_[i]};
      }
    }
    return ::testing::AssertionSuccess();
  }

 private:
  static constexpr size_t kGuard = 64;
  std::vector<uint8_t> storage_;
  uint8_t* base_ = nullptr;
  uint8_t* top_ = nullptr;
  size_t size_ = 0;
  int32_t step_;
};

// Rows two pages apart, each alone on an accessible page whose neighbours are
// inaccessible: with `fence_after` a row ends where its page ends, otherwise
// it starts where its page starts. Rows from `accessible_rows` on are not
// accessible at all. Contents random from `seed`.
class FencedPlane {
 public:
  FencedPlane(int32_t row_bytes, int32_t rows, int32_t accessible_rows, bool fence_after,
              bool bottom_up, uint32_t seed)
      : row_bytes_(row_bytes), rows_(rows) {
    page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // An inaccessible page before every row's page, and one after the last.
    size_ = (2 * static_cast<size_t>(rows) + 1) * page_;
    void* mapping = mmap(nullptr, size_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) {
      ADD_FAILURE() << "mmap failed";
      mapping_ = nullptr;
      return;
    }
    mapping_ = static_cast<uint8_t*>(mapping);
    std::mt19937 random(seed);
    const int32_t step = static_cast<int32_t>(2 * page_);
    step_ = bottom_up ? -step : step;
    for (int32_t r = 0; r < rows; ++r) {
      const int32_t slot = bottom_up ? rows - 1 - r : r;
      uint8_t* page = mapping_ + (2 * static_cast<size_t>(slot) + 1) * page_;
      uint8_t* row = page + (fence_after ? page_ - static_cast<size_t>(row_bytes) : 0);
      if (r == 0) top_ = row;
      if (r >= accessible_rows) continue;
      if (mprotect(page, page_, PROT_READ | PROT_WRITE) != 0) ADD_FAILURE() << "mprotect failed";
      for (int32_t i = 0; i < row_bytes; ++i) row[i] = static_cast<uint8_t>(random());
    }
  }
  ~FencedPlane() {
    if (mapping_ != nullptr) munmap(mapping_, size_);
  }
  FencedPlane(const FencedPlane&) = delete;
  FencedPlane& operator=(const FencedPlane&) = delete;

  uint8_t* Top() const { return top_; }
  int32_t Step() const { return step_; }
  std::vector<uint8_t> RowBytes(int32_t r) const {
    const uint8_t* row = top_ + static_cast<ptrdiff_t>(r) * step_;
    return std::vector<uint8_t>(row, row + row_bytes_);
  }
  int32_t Rows() const { return rows_; }

 private:
  uint8_t* mapping_ = nullptr;
  uint8_t* top_ = nullptr;
  size_t page_ = 0;
  size_t size_ = 0;
  int32_t row_bytes_;
  int32_t rows_;
  int32_t step_ = 0;
};

#endif
