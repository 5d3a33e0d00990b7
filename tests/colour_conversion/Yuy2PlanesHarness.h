// Pictures for the conversions between packed YUY2 and three planes (4:2:2
// planes that keep every chroma row, or 4:2:0 planes that keep every other
// one): seeded random buffers with guard bytes, only the bytes a conversion
// touches accessible under AddressSanitizer, layouts drawn at random, every
// runnable cell of a table row against its scalar rule, fenced rows, and rows
// more than 2 GiB apart.
#ifndef PARVENIX_TESTS_COLOUR_CONVERSION_YUY2_PLANES_HARNESS_H
#define PARVENIX_TESTS_COLOUR_CONVERSION_YUY2_PLANES_HARNESS_H

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "colour_conversion/ColorConvert.h"
#include "colour_conversion/ConversionTable.h"
#include "colour_conversion/PlaneHarness.h"

// 4:2:2 keeps a chroma row for every row; 4:2:0 one for each row pair, and
// then converts only the even part of the height.
enum class ChromaRows { kEvery, kHalf };

// Where a picture's four buffers lie: signed steps, and how far each top row
// is from a 64-byte boundary. Plane p is luma for 0, chroma for 1 and 2.
struct Yuy2PlanesLayout {
  int32_t width;
  int32_t height;
  int32_t packed_step;
  int32_t plane_steps[3];
  int32_t packed_offset;
  int32_t plane_offsets[3];
};

inline std::string Describe(const Yuy2PlanesLayout& l) {
  return testing::PrintToString(l.width) + "x" + testing::PrintToString(l.height) +
         " packed step " + testing::PrintToString(l.packed_step) + " offset " +
         testing::PrintToString(l.packed_offset) + ", plane steps " +
         testing::PrintToString(std::vector<int32_t>(l.plane_steps, l.plane_steps + 3)) +
         " offsets " +
         testing::PrintToString(std::vector<int32_t>(l.plane_offsets, l.plane_offsets + 3));
}

// Rows of each buffer, and the rows and bytes of each that a conversion touches.
inline int32_t ChromaRowCount(const Yuy2PlanesLayout& l, ChromaRows c) {
  return c == ChromaRows::kEvery ? l.height : (l.height + 1) / 2;
}
inline int32_t TouchedLumaRows(const Yuy2PlanesLayout& l, ChromaRows c) {
  return c == ChromaRows::kEvery ? l.height : l.height & ~1;
}
inline int32_t TouchedChromaRows(const Yuy2PlanesLayout& l, ChromaRows c) {
  return c == ChromaRows::kEvery ? l.height : l.height / 2;
}
inline int32_t PlaneRowBytes(const Yuy2PlanesLayout& l, int p) {
  return p == 0 ? l.width : (l.width + 1) / 2;
}

// The packed side of a picture: 2 * width bytes a row.
class PackedSide {
 public:
  PackedSide(const Yuy2PlanesLayout& l, ChromaRows c, uint32_t seed)
      : plane_(2 * l.width, l.height, l.packed_step, l.packed_offset, seed) {
    plane_.Expose(2 * (l.width & ~1), TouchedLumaRows(l, c));
  }
  uint8_t* Top() const { return plane_.Top(); }
  int32_t Step() const { return plane_.Step(); }
  uint8_t* Row(int32_t r) const { return plane_.Row(r); }
  testing::AssertionResult SameAs(const PackedSide& other) const {
    return plane_.SameAs(other.plane_);
  }
  void Unexpose() const { plane_.Unexpose(); }

 private:
  GuardedPlane plane_;
};

// The planar side: luma and two half-width chroma planes.
class PlanarSide {
 public:
  PlanarSide(const Yuy2PlanesLayout& l, ChromaRows c, uint32_t seed) {
    planes_.reserve(3);
    for (int p = 0; p < 3; ++p) {
      planes_.emplace_back(PlaneRowBytes(l, p), p == 0 ? l.height : ChromaRowCount(l, c),
                           l.plane_steps[p], l.plane_offsets[p], seed + static_cast<uint32_t>(p));
      planes_.back().Expose(p == 0 ? l.width & ~1 : l.width / 2,
                            p == 0 ? TouchedLumaRows(l, c) : TouchedChromaRows(l, c));
      tops_[p] = planes_.back().Top();
      steps_[p] = l.plane_steps[p];
    }
  }
  uint8_t* const* Planes() const { return tops_; }
  const uint8_t* const* Sources() const { return tops_; }
  const int32_t* Steps() const { return steps_; }
  uint8_t* Row(int p, int32_t r) const { return planes_[static_cast<size_t>(p)].Row(r); }
  testing::AssertionResult SameAs(const PlanarSide& other) const {
    for (int p = 0; p < 3; ++p) {
      const testing::AssertionResult same =
          planes_[static_cast<size_t>(p)].SameAs(other.planes_[static_cast<size_t>(p)]);
      if (!same) return testing::AssertionFailure() << "plane " << p << ": " << same.message();
    }
    return testing::AssertionSuccess();
  }
  void Unexpose() const {
    for (const GuardedPlane& plane : planes_) plane.Unexpose();
  }

 private:
  std::vector<GuardedPlane> planes_;
  uint8_t* tops_[3];
  int32_t steps_[3];
};

inline int32_t RoundUp16(int32_t n) { return (n + 15) & ~15; }

// A random layout: tight, padded or 16-aligned steps, either sign, any
// offset; with `aligned` every step and top row a multiple of 16 and every
// step positive.
inline Yuy2PlanesLayout RandomLayout(std::mt19937& random, int32_t width, int32_t height,
                                     bool aligned) {
  Yuy2PlanesLayout l{width, height, 0, {}, 0, {}};
  int32_t* steps[4] = {&l.packed_step, &l.plane_steps[0], &l.plane_steps[1], &l.plane_steps[2]};
  int32_t* offsets[4] = {&l.packed_offset, &l.plane_offsets[0], &l.plane_offsets[1],
                         &l.plane_offsets[2]};
  const int32_t row_bytes[4] = {2 * width, width, (width + 1) / 2, (width + 1) / 2};
  for (int b = 0; b < 4; ++b) {
    const uint32_t kind = random() % 4;
    int32_t step = row_bytes[b];
    if (aligned || kind == 2) {
      step = RoundUp16(row_bytes[b]) + 16 * static_cast<int32_t>(random() % 3);
    } else if (kind == 1) {
      step += 1 + static_cast<int32_t>(random() % 40);
    } else if (kind == 3) {
      step += static_cast<int32_t>(random() % 4);
    }
    *steps[b] = !aligned && random() % 4 == 0 ? -step : step;
    *offsets[b] = aligned ? 0 : static_cast<int32_t>(random() % 16);
  }
  return l;
}

// The widths every row is tried at: each block size alone and with every
// tail, odd widths, and a few wide ones.
inline std::vector<int32_t> TestWidths() {
  return {2,  3,  4,  6,  8,  14, 15, 16, 17, 18, 22, 24,  30,  31,  32,  33,  34, 46,
          47, 48, 50, 56, 62, 63, 64, 66, 94, 96, 98, 126, 128, 130, 255, 258, 722};
}

// Every test width at each of `heights`, once in a random layout and once in
// an aligned one, each picture with a seed of its own.
inline void ForRandomPictures(uint32_t seed, const std::vector<int32_t>& heights,
                              const std::function<void(const Yuy2PlanesLayout&, uint32_t)>& check) {
  std::mt19937 random(seed);
  for (int32_t width : TestWidths()) {
    for (int32_t height : heights) {
      for (int aligned = 0; aligned < 2; ++aligned) {
        check(RandomLayout(random, width, height, aligned == 1), static_cast<uint32_t>(random()));
      }
    }
  }
}

// The cells of one table row that this processor runs, each as a call on one
// picture's source and destination.
template <class Source, class Destination>
using CellCall = std::function<ConvertStatus(int32_t level, const Source&, const Destination&)>;

// The scalar rule's call, then every runnable cell's on a fresh destination:
// each must give the same status and every byte the same, guards included.
// `check_rule` first holds the scalar rule's output against the rule written
// out in the test.
template <class Source, class Destination>
void ExpectEveryCellMatchesScalar(
    const Yuy2PlanesLayout& l, ChromaRows chroma, uint32_t seed,
    const std::function<ConvertStatus(const Source&, const Destination&)>& scalar,
    const CellCall<Source, Destination>& cell,
    const std::function<void(const Source&, const Destination&)>& check_rule) {
  SCOPED_TRACE(Describe(l));
  const Source source(l, chroma, seed);
  const Destination reference(l, chroma, seed + 7);
  const ConvertStatus expected = scalar(source, reference);
  ASSERT_EQ(expected, StatusOk);
  check_rule(source, reference);
  for (int32_t level = 0; level <= HighestRunnableLevel(); ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const Destination converted(l, chroma, seed + 7);
    EXPECT_EQ(cell(level, source, converted), expected);
    EXPECT_TRUE(converted.SameAs(reference));
  }
}

// A row's cells as CellCalls.
inline CellCall<PlanarSide, PackedSide> PlanarToPackedCells(
    const PlanarToPackedConversion (&row)[ProcessorLevelCount], int32_t width, int32_t height) {
  return [&row, width, height](int32_t level, const PlanarSide& s, const PackedSide& d) {
    return row[level](s.Sources(), s.Steps(), d.Top(), d.Step(), width, height);
  };
}
inline CellCall<PackedSide, PlanarSide> PackedToPlanarCells(
    const PackedToPlanarConversion (&row)[ProcessorLevelCount], int32_t width, int32_t height) {
  return [&row, width, height](int32_t level, const PackedSide& s, const PlanarSide& d) {
    return row[level](s.Top(), s.Step(), d.Planes(), d.Steps(), width, height);
  };
}

// A small packed picture split by hand: the source rows in memory order (with
// `bottom_up` the base is the last row and the step negative, so the last
// row is the picture's top), and each plane's bytes, rows packed at the width
// and at half the width; 0xEE marks a byte left as it was.
struct SplitExample {
  const char* name;
  int32_t width;
  int32_t height;
  std::vector<uint8_t> source;
  bool bottom_up;
  std::vector<uint8_t> expected[3];
};

// The example through the scalar rule and every runnable cell of `row`.
inline void ExpectSplitExample(const SplitExample& e, PackedToPlanarConversion scalar,
                               const PackedToPlanarConversion (&row)[ProcessorLevelCount]) {
  SCOPED_TRACE(e.name);
  const int32_t source_step = 2 * e.width;
  const uint8_t* source =
      e.source.data() + (e.bottom_up ? static_cast<size_t>(e.height - 1) * 2 * e.width : 0);
  const int32_t steps[3] = {e.width, e.width / 2, e.width / 2};
  const auto run = [&](PackedToPlanarConversion convert) {
    std::vector<uint8_t> out[3];
    uint8_t* planes[3];
    for (int p = 0; p < 3; ++p) {
      out[p].assign(e.expected[p].size(), 0xEE);
      planes[p] = out[p].data();
    }
    EXPECT_EQ(
        convert(source, e.bottom_up ? -source_step : source_step, planes, steps, e.width, e.height),
        StatusOk);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(out[p], e.expected[p]) << "plane " << p;
  };
  run(scalar);
  for (int32_t level = 0; level <= HighestRunnableLevel(); ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    run(row[level]);
  }
}

// A call that a packed-to-planar conversion refuses, or not.
struct SplitStatusCase {
  enum Missing { kNone, kSource, kPlaneArray, kStepArray, kPlane0, kPlane1, kPlane2 };
  const char* name;
  Missing missing;
  int32_t width;
  int32_t height;
  ConvertStatus status;
};

// Each case through the scalar rule and every runnable cell: the status, and
// no byte written when it is an error.
inline void ExpectSplitStatuses(const std::vector<SplitStatusCase>& cases,
                                PackedToPlanarConversion scalar,
                                const PackedToPlanarConversion (&row)[ProcessorLevelCount]) {
  using Case = SplitStatusCase;
  const std::vector<uint8_t> source(256, 0x5A);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto run = [&](PackedToPlanarConversion convert) {
      std::vector<uint8_t> out(192, 0xEE);
      uint8_t* planes[3] = {c.missing == Case::kPlane0 ? nullptr : out.data(),
                            c.missing == Case::kPlane1 ? nullptr : out.data() + 128,
                            c.missing == Case::kPlane2 ? nullptr : out.data() + 160};
      const int32_t steps[3] = {8, 4, 4};
      EXPECT_EQ(convert(c.missing == Case::kSource ? nullptr : source.data(), 16,
                        c.missing == Case::kPlaneArray ? nullptr : planes,
                        c.missing == Case::kStepArray ? nullptr : steps, c.width, c.height),
                c.status);
      if (c.status < 0) {
        EXPECT_EQ(out, std::vector<uint8_t>(192, 0xEE));
      }
    };
    run(scalar);
    for (int32_t level = 0; level <= HighestRunnableLevel(); ++level) {
      SCOPED_TRACE("level " + std::to_string(level));
      run(row[level]);
    }
  }
}

// Both sides of a picture with every row alone on a page between
// inaccessible ones, holding exactly the bytes a conversion reads or writes:
// a kernel that touches one byte more, before or after a row, or a row it
// must leave alone, faults.
class FencedSides {
 public:
  FencedSides(int32_t width, int32_t height, ChromaRows chroma, bool fence_after, bool bottom_up,
              uint32_t seed) {
    const Yuy2PlanesLayout l{width, height, 0, {}, 0, {}};
    const int32_t luma_rows = TouchedLumaRows(l, chroma);
    const int32_t chroma_rows = TouchedChromaRows(l, chroma);
    buffers_.reserve(4);
    rows_[0] = luma_rows;
    buffers_.emplace_back(
        new FencedPlane(2 * (width & ~1), height, luma_rows, fence_after, bottom_up, seed));
    for (int p = 0; p < 3; ++p) {
      rows_[p + 1] = p == 0 ? luma_rows : chroma_rows;
      buffers_.emplace_back(new FencedPlane(
          p == 0 ? width & ~1 : width / 2, p == 0 ? height : ChromaRowCount(l, chroma),
          rows_[p + 1], fence_after, bottom_up, seed + 1 + static_cast<uint32_t>(p)));
      planes_[p] = buffers_.back()->Top();
      steps_[p] = buffers_.back()->Step();
    }
  }

  uint8_t* PackedTop() const { return buffers_[0]->Top(); }
  int32_t PackedStep() const { return buffers_[0]->Step(); }
  uint8_t* const* Planes() const { return planes_; }
  const uint8_t* const* Sources() const { return planes_; }
  const int32_t* Steps() const { return steps_; }

  // Every accessible byte of the four buffers the same.
  testing::AssertionResult SameAs(const FencedSides& other) const {
    for (size_t b = 0; b < 4; ++b) {
      for (int32_t r = 0; r < rows_[b]; ++r) {
        if (buffers_[b]->RowBytes(r) != other.buffers_[b]->RowBytes(r)) {
          return testing::AssertionFailure()
                 << "buffer " << b << " (0 packed, 1 to 3 the planes) row " << r;
        }
      }
    }
    return testing::AssertionSuccess();
  }

 private:
  std::vector<std::unique_ptr<FencedPlane>> buffers_;
  int32_t rows_[4];
  uint8_t* planes_[3];
  int32_t steps_[3];
};

// A conversion from one side of `source` into the other side of
// `destination`, both FencedSides or both SparseSides; level -1 is the
// scalar rule.
template <class Sides>
using SidesCall = std::function<ConvertStatus(
    int32_t level, const Sides& source, const Sides& destination, int32_t width, int32_t height)>;

// Fenced pictures of many widths and heights, rows against the fence before
// them or after them, top-down and bottom-up: every runnable cell gives the
// scalar rule's bytes and touches nothing else.
inline void ExpectFencedCellsMatchScalar(ChromaRows chroma, const SidesCall<FencedSides>& convert) {
  const int32_t widths[] = {2, 3, 14, 15, 16, 17, 24, 30, 31, 32, 34, 48, 50, 64, 66, 98, 2048};
  const int32_t heights[] = {2, 3, 6, 7};
  uint32_t seed = TestSeed();
  for (int32_t width : widths) {
    for (int32_t height : heights) {
      for (int shape = 0; shape < 4; ++shape) {
        const bool fence_after = (shape & 1) != 0;
        const bool bottom_up = (shape & 2) != 0;
        SCOPED_TRACE(testing::Message()
                     << width << "x" << height
                     << (fence_after ? " rows end at a fence" : " rows start at a fence")
                     << (bottom_up ? ", bottom-up" : ""));
        seed += 8;
        const FencedSides source(width, height, chroma, fence_after, bottom_up, seed);
        const FencedSides reference(width, height, chroma, fence_after, bottom_up, seed + 4);
        ASSERT_EQ(convert(-1, source, reference, width, height), StatusOk);
        for (int32_t level = 0; level <= HighestRunnableLevel(); ++level) {
          SCOPED_TRACE("level " + std::to_string(level));
          const FencedSides out(width, height, chroma, fence_after, bottom_up, seed + 4);
          EXPECT_EQ(convert(level, source, out, width, height), StatusOk);
          EXPECT_TRUE(out.SameAs(reference));
        }
      }
    }
  }
}

// Rows `step` bytes apart in a reserved stretch of address space, only the
// rows themselves backed by memory: steps far past 2 GiB without the memory.
class SparseRows {
 public:
  SparseRows(int32_t row_bytes, int32_t rows, int32_t step, uint32_t seed)
      : row_bytes_(row_bytes), rows_(rows), step_(step) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_ = (static_cast<size_t>(rows - 1) * static_cast<size_t>(step) +
             static_cast<size_t>(row_bytes) + page - 1) /
                page * page +
            page;
    void* mapping =
        mmap(nullptr, size_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapping == MAP_FAILED) {
      ADD_FAILURE() << "mmap of " << size_ << " bytes failed";
      return;
    }
    mapping_ = static_cast<uint8_t*>(mapping);
    std::mt19937 random(seed);
    for (int32_t r = 0; r < rows; ++r) {
      uint8_t* row = Row(r);
      uint8_t* first_page = mapping_ + (static_cast<size_t>(row - mapping_) / page) * page;
      const size_t length =
          static_cast<size_t>(row + row_bytes - first_page + page - 1) / page * page;
      if (mprotect(first_page, length, PROT_READ | PROT_WRITE) != 0) {
        ADD_FAILURE() << "mprotect failed";
        continue;
      }
      for (int32_t i = 0; i < row_bytes; ++i) row[i] = static_cast<uint8_t>(random());
    }
  }
  ~SparseRows() {
    if (mapping_ != nullptr) munmap(mapping_, size_);
  }
  SparseRows(const SparseRows&) = delete;
  SparseRows& operator=(const SparseRows&) = delete;

  bool ok() const { return mapping_ != nullptr; }
  uint8_t* Top() const { return mapping_; }
  int32_t Step() const { return step_; }
  uint8_t* Row(int32_t r) const {
    return mapping_ + static_cast<size_t>(r) * static_cast<size_t>(step_);
  }
  int32_t Rows() const { return rows_; }
  std::vector<uint8_t> RowBytes(int32_t r) const {
    return std::vector<uint8_t>(Row(r), Row(r) + row_bytes_);
  }

 private:
  uint8_t* mapping_ = nullptr;
  size_t size_ = 0;
  int32_t row_bytes_;
  int32_t rows_;
  int32_t step_;
};

// 2^30: the third row starts 2 GiB past the first, beyond a signed 32-bit offset.
constexpr int32_t kGiBStep = 1 << 30;

// Both sides of a picture with every buffer's rows 1 GiB apart, each holding
// exactly the bytes a conversion touches.
class SparseSides {
 public:
  SparseSides(int32_t width, int32_t height, ChromaRows chroma, uint32_t seed) {
    const Yuy2PlanesLayout l{width, height, 0, {}, 0, {}};
    const int32_t luma_rows = TouchedLumaRows(l, chroma);
    buffers_.reserve(4);
    buffers_.emplace_back(new SparseRows(2 * (width & ~1), luma_rows, kGiBStep, seed));
    for (int p = 0; p < 3; ++p) {
      buffers_.emplace_back(new SparseRows(p == 0 ? width & ~1 : width / 2,
                                           p == 0 ? luma_rows : TouchedChromaRows(l, chroma),
                                           kGiBStep, seed + 1 + static_cast<uint32_t>(p)));
      planes_[p] = buffers_.back()->Top();
      steps_[p] = kGiBStep;
    }
  }
  bool ok() const {
    for (const auto& buffer : buffers_) {
      if (!buffer->ok()) return false;
    }
    return true;
  }
  uint8_t* PackedTop() const { return buffers_[0]->Top(); }
  int32_t PackedStep() const { return kGiBStep; }
  uint8_t* const* Planes() const { return planes_; }
  const uint8_t* const* Sources() const { return planes_; }
  const int32_t* Steps() const { return steps_; }

  testing::AssertionResult SameAs(const SparseSides& other) const {
    for (size_t b = 0; b < 4; ++b) {
      for (int32_t r = 0; r < buffers_[b]->Rows(); ++r) {
        if (buffers_[b]->RowBytes(r) != other.buffers_[b]->RowBytes(r)) {
          return testing::AssertionFailure()
                 << "buffer " << b << " (0 packed, 1 to 3 the planes) row " << r;
        }
      }
    }
    return testing::AssertionSuccess();
  }

 private:
  std::vector<std::unique_ptr<SparseRows>> buffers_;
  uint8_t* planes_[3];
  int32_t steps_[3];
};

// Two row pairs (4:2:0) or three rows (4:2:2), 1 GiB apart: the last rows
// start past any signed 32-bit offset. Width 64 keeps the aligned paths.
inline void ExpectCellsMatchScalarPastTwoGiB(ChromaRows chroma,
                                             const SidesCall<SparseSides>& convert) {
  const int32_t height = chroma == ChromaRows::kEvery ? 3 : 4;
  for (int32_t width : {50, 64}) {
    SCOPED_TRACE(testing::Message() << "width " << width);
    const SparseSides source(width, height, chroma, 1);
    const SparseSides reference(width, height, chroma, 11);
    ASSERT_TRUE(source.ok() && reference.ok());
    ASSERT_EQ(convert(-1, source, reference, width, height), StatusOk);
    EXPECT_FALSE(reference.SameAs(SparseSides(width, height, chroma, 11))) << "nothing written";
    for (int32_t level = 0; level <= HighestRunnableLevel(); ++level) {
      SCOPED_TRACE("level " + std::to_string(level));
      const SparseSides out(width, height, chroma, 11);
      EXPECT_EQ(convert(level, source, out, width, height), StatusOk);
      EXPECT_TRUE(out.SameAs(reference));
    }
  }
}

// Full pictures, top-down and bottom-up, and wide rows at odd addresses.
inline std::vector<Yuy2PlanesLayout> LargeLayouts() {
  return {
      {1920, 1080, 3840, {1920, 960, 960}, 0, {0, 0, 0}},
      {1920, 1080, -3840, {-1920, -960, -960}, 0, {0, 0, 0}},
      {1918, 1079, 3845, {1919, 961, 967}, 9, {3, 5, 7}},
      {3840, 8, 7696, {3856, 1921, 1925}, 0, {0, 1, 2}},
  };
}

#endif
