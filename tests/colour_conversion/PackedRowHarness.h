// Testing the packed YUY2 to RGB rows of the conversion table (BGRA32 and
// BGR24) against their scalar rules: random pictures with guard bytes, rows
// fenced by inaccessible pages, and rows more than 2 GiB from the base.
#ifndef PARVENIX_TESTS_COLOUR_CONVERSION_PACKED_ROW_HARNESS_H
#define PARVENIX_TESTS_COLOUR_CONVERSION_PACKED_ROW_HARNESS_H

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "colour_conversion/ColorConvert.h"
#include "colour_conversion/CpuLevel.h"
#include "colour_conversion/PlaneHarness.h"

// A conversion of the row's shape: (source, source step, destination,
// destination step, width, height).
using PackedConversion =
    std::function<ConvertStatus(const uint8_t*, int32_t, uint8_t*, int32_t, int32_t, int32_t)>;

// One row of the table under test: its cell at a level, its scalar rule, and
// the bytes of a destination pixel.
struct PackedRow {
  std::function<PackedConversion(int32_t level)> cell;
  PackedConversion scalar;
  int32_t pixel_bytes;
};

// Where a picture lies: signed steps, and how far each top row is from a
// 64-byte boundary.
struct PackedLayout {
  int32_t width;
  int32_t height;
  int32_t source_step;
  int32_t destination_step;
  int32_t source_offset;
  int32_t destination_offset;
};

inline std::string Describe(const PackedLayout& l) {
  return std::to_string(l.width) + "x" + std::to_string(l.height) + " steps " +
         std::to_string(l.source_step) + ", " + std::to_string(l.destination_step) + " offsets " +
         std::to_string(l.source_offset) + ", " + std::to_string(l.destination_offset);
}

// Packed rows, or steps a random distance past the row (odd ones included),
// each negative one time in four; aligned: addresses on 64 bytes, steps on 16.
inline PackedLayout RandomPackedLayout(std::mt19937& random, int32_t width, int32_t height,
                                       int32_t pixel_bytes, bool aligned) {
  const auto step = [&](int32_t row_bytes) {
    int32_t s = row_bytes;
    if (aligned) {
      s = (row_bytes + 15) / 16 * 16 + 16 * static_cast<int32_t>(random() % 2);
    } else if (random() % 2 == 0) {
      s += 1 + static_cast<int32_t>(random() % 37);
    }
    return random() % 4 == 0 ? -s : s;
  };
  PackedLayout l{width, height, step(2 * width), step(pixel_bytes * width), 0, 0};
  if (!aligned) {
    l.source_offset = static_cast<int32_t>(random() % 16);
    l.destination_offset = static_cast<int32_t>(random() % 16);
  }
  return l;
}

// Every cell of the row from level 0 to the highest this processor runs,
// against the scalar rule: the same status and every byte of the destination
// buffer the same, guards included; the rule itself leaves everything
// outside the rows alone. Under AddressSanitizer only the rows' bytes are
// accessible.
inline void ExpectCellsMatchScalar(const PackedRow& row, const PackedLayout& l, uint32_t seed) {
  SCOPED_TRACE(Describe(l));
  const int32_t out_bytes = row.pixel_bytes * l.width;
  GuardedPlane source(2 * l.width, l.height, l.source_step, l.source_offset, seed);
  source.Expose(2 * l.width, l.height);
  const auto destination = [&] {
    GuardedPlane d(out_bytes, l.height, l.destination_step, l.destination_offset, seed + 1);
    d.Expose(out_bytes, l.height);
    return d;
  };
  GuardedPlane reference = destination();
  ASSERT_EQ(StatusOk, row.scalar(source.Top(), source.Step(), reference.Top(), reference.Step(),
                                 l.width, l.height));
  GuardedPlane untouched = destination();
  untouched.Unexpose();
  for (int32_t r = 0; r < l.height; ++r)
    std::memcpy(untouched.Row(r), reference.Row(r), static_cast<size_t>(out_bytes));
  EXPECT_TRUE(untouched.SameAs(reference)) << "the rule wrote outside the rows";

  for (int32_t level = 0; level <= HighestRunnableLevel(); ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    GuardedPlane converted = destination();
    EXPECT_EQ(StatusOk, row.cell(level)(source.Top(), source.Step(), converted.Top(),
                                        converted.Step(), l.width, l.height));
    EXPECT_TRUE(converted.SameAs(reference));
  }
}

// Random pictures of the widths that meet every block and tail of the
// kernels, each height, aligned and not.
inline void ExpectCellsMatchScalarOnSmallPictures(const PackedRow& row, uint32_t seed) {
  std::mt19937 random(seed);
  const int32_t widths[] = {2,  3,  4,  5,  7,  8,  9,  14, 15, 16, 17, 23, 24,  25,  30,
                            31, 32, 33, 40, 47, 48, 49, 55, 56, 63, 64, 66, 100, 127, 250};
  const int32_t heights[] = {1, 2, 3, 5};
  for (int32_t width : widths) {
    for (int32_t height : heights) {
      for (int aligned = 0; aligned < 2; ++aligned) {
        ExpectCellsMatchScalar(
            row, RandomPackedLayout(random, width, height, row.pixel_bytes, aligned == 1),
            static_cast<uint32_t>(random()));
      }
    }
  }
}

// Whole rows of large pictures, top-down and bottom-up, packed and padded.
inline void ExpectCellsMatchScalarOnLargePictures(const PackedRow& row, uint32_t seed) {
  const int32_t b = row.pixel_bytes;
  const PackedLayout layouts[] = {
      {1920, 6, 2 * 1920, b * 1920, 0, 0},         {1920, 5, -2 * 1920, -b * 1920, 0, 0},
      {1921, 3, 2 * 1921 + 3, b * 1921 + 5, 1, 7}, {3839, 2, -(2 * 3839 + 64), b * 3839, 3, 0},
      {720, 576, 2 * 720, b * 720, 0, 0},
  };
  for (const PackedLayout& l : layouts) ExpectCellsMatchScalar(row, l, seed++);
}

// Each row alone on its pages, against the inaccessible page after it (or
// before it): a kernel that reads or writes one byte beyond the row faults.
// Rows two pages apart, top-down and bottom-up.
inline void ExpectRowsFitTheirBytes(const PackedRow& row, uint32_t seed) {
  const int32_t widths[] = {2, 3, 7, 8, 15, 16, 17, 24, 30, 31, 48, 49, 1023};
  for (int32_t width : widths) {
    for (int fence_after = 0; fence_after < 2; ++fence_after) {
      for (int bottom_up = 0; bottom_up < 2; ++bottom_up) {
        SCOPED_TRACE("width " + std::to_string(width) + (fence_after ? ", fence after" : "") +
                     (bottom_up ? ", bottom-up" : ""));
        const int32_t out_bytes = row.pixel_bytes * width;
        const int32_t height = 3;
        const FencedPlane source(2 * width, height, height, fence_after == 1, bottom_up == 1, seed);
        std::vector<uint8_t> expected(static_cast<size_t>(out_bytes) * height);
        ASSERT_EQ(StatusOk, row.scalar(source.Top(), source.Step(), expected.data(), out_bytes,
                                       width, height));
        for (int32_t level = 0; level <= HighestRunnableLevel(); ++level) {
          SCOPED_TRACE("level " + std::to_string(level));
          const FencedPlane destination(out_bytes, height, height, fence_after == 1, bottom_up == 1,
                                        seed + 1);
          ASSERT_EQ(StatusOk, row.cell(level)(source.Top(), source.Step(), destination.Top(),
                                              destination.Step(), width, height));
          for (int32_t r = 0; r < height; ++r) {
            EXPECT_EQ(destination.RowBytes(r),
                      std::vector<uint8_t>(expected.begin() + r * out_bytes,
                                           expected.begin() + (r + 1) * out_bytes))
                << "row " << r;
          }
        }
        ++seed;
      }
    }
  }
}

// Four rows a gigabyte apart, in a reservation of which only the rows' pages
// are accessible: row 3 lies 3 GiB from the top row, past what a 32-bit
// product of the row and the step can reach.
class FarRows {
 public:
  static constexpr int32_t kStep = 1 << 30;
  static constexpr int32_t kRows = 4;

  FarRows(int32_t row_bytes, bool bottom_up, uint32_t seed) : row_bytes_(row_bytes) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_ = static_cast<size_t>(kRows - 1) * kStep + page;
    void* mapping =
        mmap(nullptr, size_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapping == MAP_FAILED) return;
    mapping_ = static_cast<uint8_t*>(mapping);
    std::mt19937 random(seed);
    for (int32_t r = 0; r < kRows; ++r) {
      uint8_t* start = mapping_ + static_cast<size_t>(r) * kStep;
      if (mprotect(start, page, PROT_READ | PROT_WRITE) != 0) ADD_FAILURE() << "mprotect failed";
      for (int32_t i = 0; i < row_bytes; ++i) start[i] = static_cast<uint8_t>(random());
    }
    top_ = bottom_up ? mapping_ + static_cast<size_t>(kRows - 1) * kStep : mapping_;
    step_ = bottom_up ? -kStep : kStep;
  }
  ~FarRows() {
    if (mapping_ != nullptr) munmap(mapping_, size_);
  }
  FarRows(const FarRows&) = delete;
  FarRows& operator=(const FarRows&) = delete;

  bool ok() const { return mapping_ != nullptr; }
  uint8_t* Top() const { return top_; }
  int32_t Step() const { return step_; }
  std::vector<uint8_t> RowBytes(int32_t r) const {
    const uint8_t* row = top_ + static_cast<ptrdiff_t>(r) * step_;
    return std::vector<uint8_t>(row, row + row_bytes_);
  }

 private:
  int32_t row_bytes_;
  size_t size_ = 0;
  uint8_t* mapping_ = nullptr;
  uint8_t* top_ = nullptr;
  int32_t step_ = 0;
};

inline void ExpectFarRowsConverted(const PackedRow& row, uint32_t seed) {
  constexpr int32_t kWidth = 50;
  const int32_t out_bytes = row.pixel_bytes * kWidth;
  for (int bottom_up = 0; bottom_up < 2; ++bottom_up) {
    SCOPED_TRACE(bottom_up ? "bottom-up" : "top-down");
    const FarRows source(2 * kWidth, bottom_up == 1, seed);
    ASSERT_TRUE(source.ok());
    // The expected bytes from the same rows copied next to each other.
    std::vector<uint8_t> packed;
    for (int32_t r = 0; r < FarRows::kRows; ++r) {
      const std::vector<uint8_t> bytes = source.RowBytes(r);
      packed.insert(packed.end(), bytes.begin(), bytes.end());
    }
    std::vector<uint8_t> expected(static_cast<size_t>(out_bytes) * FarRows::kRows);
    ASSERT_EQ(StatusOk, row.scalar(packed.data(), 2 * kWidth, expected.data(), out_bytes, kWidth,
                                   FarRows::kRows));
    std::vector<PackedConversion> conversions = {row.scalar};
    for (int32_t level = 0; level <= HighestRunnableLevel(); ++level)
      conversions.push_back(row.cell(level));
    for (size_t c = 0; c < conversions.size(); ++c) {
      SCOPED_TRACE(c == 0 ? std::string("scalar rule") : "level " + std::to_string(c - 1));
      const FarRows destination(out_bytes, bottom_up == 1, seed + 1);
      ASSERT_TRUE(destination.ok());
      ASSERT_EQ(StatusOk, conversions[c](source.Top(), source.Step(), destination.Top(),
                                         destination.Step(), kWidth, FarRows::kRows));
      for (int32_t r = 0; r < FarRows::kRows; ++r) {
        EXPECT_EQ(destination.RowBytes(r),
                  std::vector<uint8_t>(expected.begin() + r * out_bytes,
                                       expected.begin() + (r + 1) * out_bytes))
            << "row " << r;
      }
    }
  }
}

// The refused calls: status and not one byte written, for every cell this
// processor runs and the scalar rule; null tests come before size tests.
inline void ExpectRefusedCallsWriteNothing(const PackedRow& row) {
  uint8_t source[64];
  std::memset(source, 128, sizeof source);
  uint8_t destination[128];
  struct Case {
    const char* name;
    bool source, destination;
    int32_t width, height;
    ConvertStatus status;
  };
  const Case cases[] = {
      {"no source", false, true, 8, 2, StatusNullPointer},
      {"no destination", true, false, 8, 2, StatusNullPointer},
      {"no destination, width 0", true, false, 0, 2, StatusNullPointer},
      {"no source, height 0", false, true, 8, 0, StatusNullPointer},
      {"width 1", true, true, 1, 2, StatusBadSize},
      {"width 0", true, true, 0, 2, StatusBadSize},
      {"negative width", true, true, -4, 2, StatusBadSize},
      {"height 0", true, true, 8, 0, StatusBadSize},
      {"negative height", true, true, 8, -1, StatusBadSize},
  };
  std::vector<PackedConversion> conversions = {row.scalar};
  for (int32_t level = 0; level <= HighestRunnableLevel(); ++level)
    conversions.push_back(row.cell(level));
  for (size_t c = 0; c < conversions.size(); ++c) {
    for (const Case& k : cases) {
      SCOPED_TRACE((c == 0 ? std::string("scalar rule") : "level " + std::to_string(c - 1)) + ": " +
                   k.name);
      std::memset(destination, 0xA5, sizeof destination);
      EXPECT_EQ(k.status,
                conversions[c](k.source ? source : nullptr, 16,
                               k.destination ? destination : nullptr, 32, k.width, k.height));
      for (uint8_t byte : destination) ASSERT_EQ(0xA5, byte);
    }
  }
}

// A source and a destination stored bottom-up (negative steps, each base at
// the last row of its buffer) give the picture the top-down call gives, its
// top row in the last row of each buffer.
inline void ExpectNegativeStepsTurnThePicture(const PackedRow& row, uint32_t seed) {
  constexpr int32_t kWidth = 37;
  constexpr int32_t kHeight = 5;
  const int32_t in_bytes = 2 * kWidth;
  const int32_t out_bytes = row.pixel_bytes * kWidth;
  std::mt19937 random(seed);
  std::vector<uint8_t> top_down(static_cast<size_t>(in_bytes) * kHeight);
  for (uint8_t& byte : top_down) byte = static_cast<uint8_t>(random());
  std::vector<uint8_t> bottom_up(top_down.size());
  for (int32_t r = 0; r < kHeight; ++r)
    std::memcpy(&bottom_up[static_cast<size_t>(kHeight - 1 - r) * in_bytes],
                &top_down[static_cast<size_t>(r) * in_bytes], static_cast<size_t>(in_bytes));
  std::vector<PackedConversion> conversions = {row.scalar};
  for (int32_t level = 0; level <= HighestRunnableLevel(); ++level)
    conversions.push_back(row.cell(level));
  for (size_t c = 0; c < conversions.size(); ++c) {
    SCOPED_TRACE(c == 0 ? std::string("scalar rule") : "level " + std::to_string(c - 1));
    std::vector<uint8_t> expected(static_cast<size_t>(out_bytes) * kHeight);
    ASSERT_EQ(StatusOk, conversions[c](top_down.data(), in_bytes, expected.data(), out_bytes,
                                       kWidth, kHeight));
    std::vector<uint8_t> turned(expected.size());
    const size_t last = static_cast<size_t>(kHeight - 1);
    ASSERT_EQ(StatusOk, conversions[c](&bottom_up[last * in_bytes], -in_bytes,
                                       &turned[last * out_bytes], -out_bytes, kWidth, kHeight));
    for (int32_t r = 0; r < kHeight; ++r) {
      const auto picture_row = expected.begin() + static_cast<ptrdiff_t>(r) * out_bytes;
      const auto buffer_row = turned.begin() + static_cast<ptrdiff_t>(last - r) * out_bytes;
      EXPECT_TRUE(std::equal(picture_row, picture_row + out_bytes, buffer_row)) << "row " << r;
    }
  }
}

// On an emulated processor, the model must reach the level it stands for.
inline void ExpectTheExpectedLevel() {
  if (const char* expected = std::getenv("PARVENIX_TEST_EXPECTED_LEVEL")) {
    EXPECT_EQ(std::atoi(expected), HighestRunnableLevel());
  }
}

#endif
