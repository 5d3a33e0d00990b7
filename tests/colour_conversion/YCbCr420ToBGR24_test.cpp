// Planar 4:2:0 to packed BGR24: every variant this processor can run against
// the pixel-by-pixel reference, on seeded random pictures of many sizes and
// layouts, with every plane fenced by inaccessible pages and every byte of
// the destination mapping compared; the statuses; and the alignment rule
// that picks the 12-bit form.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "YCbCr420ToBGR24TestKernels.h"
#include "colour_conversion/ColorConvert.h"
#include "colour_conversion/ConversionTable.h"
#include "colour_conversion/YCbCr420ToBGR24.h"
#include "colour_conversion/YCbCr420ToBGR24Scalar.h"

namespace {

// gtest's seed: time-based unless --gtest_random_seed=N replays a run.
uint32_t Seed() {
  static const uint32_t seed = [] {
    const uint32_t s = static_cast<uint32_t>(::testing::UnitTest::GetInstance()->random_seed());
    std::printf("random seed %u (replay with --gtest_random_seed=%u)\n", s, s);
    std::fflush(stdout);
    return s;
  }();
  return seed;
}

// Bytes between two inaccessible pages, placed against the lower page
// (`offset` bytes above it) or flush against the upper one, so that touching
// a byte just outside them faults.
class GuardedBytes {
 public:
  GuardedBytes(size_t size, bool flush_end, size_t offset) {
    page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    usable_ = (size + offset + page_ - 1) / page_ * page_;
    if (usable_ == 0) usable_ = page_;
    mapping_ = static_cast<uint8_t*>(mmap(nullptr, usable_ + 2 * page_, PROT_READ | PROT_WRITE,
                                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (mapping_ == MAP_FAILED) {
      mapping_ = nullptr;
      return;
    }
    mprotect(mapping_, page_, PROT_NONE);
    mprotect(mapping_ + page_ + usable_, page_, PROT_NONE);
    data_ = flush_end ? mapping_ + page_ + usable_ - size : mapping_ + page_ + offset;
  }
  ~GuardedBytes() {
    if (mapping_ != nullptr) munmap(mapping_, usable_ + 2 * page_);
  }
  GuardedBytes(const GuardedBytes&) = delete;
  GuardedBytes& operator=(const GuardedBytes&) = delete;

  bool ok() const { return mapping_ != nullptr; }
  uint8_t* data() const { return data_; }
  // Everything accessible, the bytes around `data` included.
  uint8_t* usable() const { return mapping_ + page_; }
  size_t usable_size() const { return usable_; }

 private:
  size_t page_ = 0;
  size_t usable_ = 0;
  uint8_t* mapping_ = nullptr;
  uint8_t* data_ = nullptr;
};

// A plane of `rows` rows of `row_bytes` bytes `step` apart (negative: bottom
// row first in memory); the rest of the mapping is random too.
class Plane {
 public:
  Plane(int32_t rows, int32_t row_bytes, int32_t step, bool flush_end, size_t offset,
        std::mt19937& rng)
      : rows_(rows),
        step_(step),
        bytes_(Span(rows, row_bytes, step), flush_end, offset) {
    if (!bytes_.ok()) return;
    for (size_t i = 0; i < bytes_.usable_size(); ++i)
      bytes_.usable()[i] = static_cast<uint8_t>(rng());
  }

  bool ok() const { return bytes_.ok(); }
  // The address of row 0.
  uint8_t* origin() const {
    const ptrdiff_t magnitude = step_ < 0 ? -static_cast<ptrdiff_t>(step_) : step_;
    return bytes_.data() + (step_ < 0 && rows_ > 0 ? (rows_ - 1) * magnitude : 0);
  }
  int32_t step() const { return step_; }
  std::vector<uint8_t> Snapshot() const {
    return std::vector<uint8_t>(bytes_.usable(), bytes_.usable() + bytes_.usable_size());
  }
  void Restore(const std::vector<uint8_t>& snapshot) {
    std::memcpy(bytes_.usable(), snapshot.data(), snapshot.size());
  }
  // Offset of row r's first byte within the snapshot.
  size_t RowOffset(int32_t r) const {
    return static_cast<size_t>(origin() - bytes_.usable() + static_cast<ptrdiff_t>(r) * step_);
  }

 private:
  static size_t Span(int32_t rows, int32_t row_bytes, int32_t step) {
    if (rows <= 0 || row_bytes <= 0) return 0;
    const size_t magnitude = static_cast<size_t>(step < 0 ? -step : step);
    return static_cast<size_t>(rows - 1) * magnitude + static_cast<size_t>(row_bytes);
  }

  int32_t rows_;
  int32_t step_;
  GuardedBytes bytes_;
};

// Placement of the four buffers: Y, Cb, Cr and the destination.
struct Layout {
  const char* name;
  // Each step is its row's length rounded up to 16 plus this; -1 random.
  int32_t step_extra[4];
  // Offset of the lowest row above a 16-byte boundary (ignored when flush
  // against the upper guard); -1 random.
  int32_t offset[4];
  bool bottom_up[4];
  bool flush_end;
  // Steps exactly the row lengths (3 bytes a pixel for the destination).
  bool packed = false;
};

const Layout kLayouts[] = {
    {"aligned", {0, 0, 0, 0}, {0, 0, 0, 0}, {false, false, false, false}, false},
    {"aligned, bottom-up", {16, 0, 32, 0}, {0, 0, 0, 0}, {true, true, true, true}, false},
    {"aligned, destination bottom-up", {0, 0, 0, 0}, {0, 0, 0, 0}, {false, false, false, true}, false},
    {"steps aligned, flush against the end", {0, 0, 0, 0}, {0, 0, 0, 0}, {false, false, false, false}, true},
    {"Y address off by 8", {0, 0, 0, 0}, {8, 0, 0, 0}, {false, false, false, false}, false},
    {"Cb address off by 4", {0, 0, 0, 0}, {0, 4, 0, 0}, {false, false, false, false}, false},
    {"Cr address off by 1", {0, 0, 0, 0}, {0, 0, 1, 0}, {false, false, false, false}, false},
    {"destination address off by 8", {0, 0, 0, 0}, {0, 0, 0, 8}, {false, false, false, false}, false},
    {"Y step off by 8", {8, 0, 0, 0}, {0, 0, 0, 0}, {false, false, false, false}, false},
    {"Cb step off by 2", {0, 2, 0, 0}, {0, 0, 0, 0}, {false, false, false, false}, false},
    {"Cr step off by 1", {0, 0, 1, 0}, {0, 0, 0, 0}, {false, false, false, false}, false},
    {"destination step off by 8", {0, 0, 0, 8}, {0, 0, 0, 0}, {false, false, false, false}, false},
    {"packed rows, flush against the end", {0, 0, 0, 0}, {0, 0, 0, 0}, {false, false, false, false}, true, true},
    {"packed rows, bottom-up, flush", {0, 0, 0, 0}, {0, 0, 0, 0}, {true, true, true, true}, true, true},
    {"random", {-1, -1, -1, -1}, {-1, -1, -1, -1}, {false, true, false, true}, false},
    {"random, flush against the end", {-1, -1, -1, -1}, {0, 0, 0, 0}, {true, false, true, false}, true},
};

struct Size {
  int32_t width, height;
};

const Size kSizes[] = {
    {1, 1},  {1, 4},  {4, 1},   {2, 2},   {5, 3},   {2, 7},   {14, 2},   {16, 2},
    {16, 4}, {24, 2}, {30, 6},  {50, 6},  {64, 4},  {66, 3},  {97, 5},   {130, 4},
    {256, 2}, {638, 3}, {1920, 4}, {3840, 2}, {1282, 12},
};

using Convert = ConvertStatus (*)(const uint8_t* const planes[3], const int32_t steps[3],
                                  uint8_t* destination, int32_t destination_step, int32_t width,
                                  int32_t height, int32_t level);

// Converts one random picture with `convert` and with the reference at
// `level`, into the same destination bytes, and compares the statuses and
// the whole destination mapping; checks also that the reference touched
// only the pixels of the even part.
void CheckPicture(Convert convert, int32_t level, Size size, const Layout& layout,
                  std::mt19937& rng) {
  const int32_t w = size.width;
  const int32_t h = size.height;
  SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + ", " + layout.name);
  const int32_t natural[4] = {w, (w + 1) / 2, (w + 1) / 2, 3 * w};
  // The sources hold exactly what the conversion may read; the destination
  // the whole picture, whose odd column and row must stay as they were.
  const int32_t rows[4] = {2 * (h / 2), h / 2, h / 2, h};
  const int32_t row_bytes[4] = {2 * (w / 2), w / 2, w / 2, 3 * w};
  std::uniform_int_distribution<int32_t> any_extra(0, 40);
  std::uniform_int_distribution<int32_t> any_offset(0, 15);
  std::vector<std::unique_ptr<Plane>> planes;
  for (int p = 0; p < 4; ++p) {
    int32_t step = natural[p];
    if (!layout.packed) {
      const int32_t extra = layout.step_extra[p] < 0 ? any_extra(rng) : layout.step_extra[p];
      step = (natural[p] + 15) / 16 * 16 + extra;
    }
    if (layout.bottom_up[p]) step = -step;
    const int32_t offset = layout.offset[p] < 0 ? any_offset(rng) : layout.offset[p];
    planes.push_back(std::make_unique<Plane>(rows[p], row_bytes[p], step, layout.flush_end,
                                             static_cast<size_t>(offset), rng));
  }
  bool ok = true;
  for (const auto& p : planes) ok = ok && p->ok();
  ASSERT_TRUE(ok);

  const uint8_t* const sources[3] = {planes[0]->origin(), planes[1]->origin(),
                                     planes[2]->origin()};
  const int32_t steps[3] = {planes[0]->step(), planes[1]->step(), planes[2]->step()};
  Plane& out = *planes[3];
  const std::vector<uint8_t> before = out.Snapshot();

  const ConvertStatus status = convert(sources, steps, out.origin(), out.step(), w, h, level);
  const std::vector<uint8_t> got = out.Snapshot();
  out.Restore(before);
  const ConvertStatus expected_status =
      ConvertYCbCr420ToBGR24Scalar(sources, steps, out.origin(), out.step(), w, h, level);
  const std::vector<uint8_t> want = out.Snapshot();

  EXPECT_EQ((w % 2 != 0 || h % 2 != 0) ? StatusOddSize : StatusOk, expected_status);
  EXPECT_EQ(expected_status, status);
  if (got != want) {
    size_t i = 0;
    while (got[i] == want[i]) ++i;
    ADD_FAILURE() << "first different byte at " << i << " of the mapping: got " << +got[i]
                  << ", expected " << +want[i] << " (row 0 at " << out.RowOffset(0) << ")";
  }
  std::vector<uint8_t> outside = want;
  for (int32_t r = 0; r < 2 * (h / 2); ++r)
    std::memcpy(outside.data() + out.RowOffset(r), before.data() + out.RowOffset(r),
                static_cast<size_t>(6 * (w / 2)));
  EXPECT_TRUE(outside == before) << "the reference wrote outside the even part";
}

template <Bgr24Variant kVariant>
ConvertStatus CallVariant(const uint8_t* const planes[3], const int32_t steps[3],
                          uint8_t* destination, int32_t destination_step, int32_t width,
                          int32_t height, int32_t) {
  return kVariant(planes, steps, destination, destination_step, width, height);
}

Convert VariantCaller(Bgr24Variant variant) {
  if (variant == ConvertYCbCr420ToBGR24Variant1) return CallVariant<ConvertYCbCr420ToBGR24Variant1>;
  if (variant == ConvertYCbCr420ToBGR24Variant2) return CallVariant<ConvertYCbCr420ToBGR24Variant2>;
  if (variant == ConvertYCbCr420ToBGR24Variant3) return CallVariant<ConvertYCbCr420ToBGR24Variant3>;
  return CallVariant<ConvertYCbCr420ToBGR24Variant4>;
}

TEST(YCbCr420ToBGR24, VariantsMatchTheReference) {
  std::mt19937 rng(Seed());
  std::uniform_int_distribution<int32_t> any_width(1, 300);
  std::uniform_int_distribution<int32_t> any_height(1, 9);
  for (const VariantCase& v : RunnableVariants()) {
    SCOPED_TRACE(std::string(v.name) + ", seed " + std::to_string(Seed()));
    std::printf("checking %s\n", v.name);
    std::fflush(stdout);
    for (const Layout& layout : kLayouts) {
      for (Size size : kSizes) CheckPicture(VariantCaller(v.convert), v.level, size, layout, rng);
      for (int i = 0; i < 4; ++i)
        CheckPicture(VariantCaller(v.convert), v.level, {any_width(rng), any_height(rng)}, layout,
                     rng);
    }
  }
}

// The entry calls the table's cell for the level it reads at each call.
ConvertStatus CallEntry(const uint8_t* const planes[3], const int32_t steps[3],
                        uint8_t* destination, int32_t destination_step, int32_t width,
                        int32_t height, int32_t) {
  return ConvertYCbCr420ToBGR24(planes, steps, destination, destination_step, width, height);
}

// Sets CpuDispatchLevel for a scope, the seam through which tests pick a level.
class ScopedLevel {
 public:
  explicit ScopedLevel(int32_t level) : saved_(CpuDispatchLevel) { CpuDispatchLevel = level; }
  ~ScopedLevel() { CpuDispatchLevel = saved_; }
  ScopedLevel(const ScopedLevel&) = delete;
  ScopedLevel& operator=(const ScopedLevel&) = delete;

 private:
  int32_t saved_;
};

// Row D of the table holds variant 1 at levels 0 and 1, 2 at 2 and 3, 3 at
// 4 and 4 at 5; through the entry, every level this processor runs gives the
// reference's bytes for that level.
TEST(YCbCr420ToBGR24, EntryThroughTheTableAtEveryLevel) {
  const Bgr24Variant cells[6] = {ConvertYCbCr420ToBGR24Variant1, ConvertYCbCr420ToBGR24Variant1,
                                 ConvertYCbCr420ToBGR24Variant2, ConvertYCbCr420ToBGR24Variant2,
                                 ConvertYCbCr420ToBGR24Variant3, ConvertYCbCr420ToBGR24Variant4};
  std::mt19937 rng(Seed() + 1);
  for (int32_t level = 0; level < 6; ++level) {
    EXPECT_EQ(cells[level], ColorConversionTable.ycbcr420_to_bgr24[level]) << "level " << level;
    if (!ProcessorRunsLevel(level)) continue;
    SCOPED_TRACE("level " + std::to_string(level) + ", seed " + std::to_string(Seed()));
    const ScopedLevel forced(level);
    for (const Layout& layout : kLayouts)
      for (Size size : {Size{14, 2}, Size{16, 4}, Size{5, 3}, Size{97, 5}, Size{640, 4}})
        CheckPicture(CallEntry, level, size, layout, rng);
  }
}

// The entry as a host meets it: at the level that InitColorConvert chose for
// this processor (on an emulated one, the level its model must get).
TEST(YCbCr420ToBGR24, EntryAtTheChosenLevel) {
  InitColorConvert();
  if (const char* expected = std::getenv("PARVENIX_TEST_EXPECTED_LEVEL")) {
    ASSERT_EQ(std::atoi(expected), CpuDispatchLevel);
  }
  std::mt19937 rng(Seed() + 2);
  for (const Layout& layout : kLayouts)
    for (Size size : {Size{2, 2}, Size{30, 6}, Size{352, 4}})
      CheckPicture(CallEntry, CpuDispatchLevel, size, layout, rng);
}

// Argument failures: status and an untouched destination, for every
// variant and the reference.
TEST(YCbCr420ToBGR24, ArgumentFailures) {
  uint8_t y[64], cb[16], cr[16];
  std::memset(y, 128, sizeof y);
  std::memset(cb, 128, sizeof cb);
  std::memset(cr, 128, sizeof cr);
  const uint8_t* const good[3] = {y, cb, cr};
  const uint8_t* const no_y[3] = {nullptr, cb, cr};
  const uint8_t* const no_cb[3] = {y, nullptr, cr};
  const uint8_t* const no_cr[3] = {y, cb, nullptr};
  const int32_t steps[3] = {8, 4, 4};
  uint8_t out[8 * 24];
  struct Case {
    const char* name;
    const uint8_t* const* planes;
    const int32_t* steps;
    bool destination;
    int32_t width, height;
    ConvertStatus status;
  };
  const Case cases[] = {
      {"no plane array", nullptr, steps, true, 8, 8, StatusNullPointer},
      {"no destination", good, steps, false, 8, 8, StatusNullPointer},
      {"no destination, width 0", good, steps, false, 0, 8, StatusNullPointer},
      {"width 0", good, steps, true, 0, 8, StatusBadSize},
      {"height 0", good, steps, true, 8, 0, StatusBadSize},
      {"negative width", good, steps, true, -2, 8, StatusBadSize},
      {"negative height", good, steps, true, 8, -1, StatusBadSize},
      {"width 0, no Y plane", no_y, steps, true, 0, 8, StatusBadSize},
      {"no Y plane", no_y, steps, true, 8, 8, StatusNullPointer},
      {"no Cb plane", no_cb, steps, true, 8, 8, StatusNullPointer},
      {"no Cr plane", no_cr, steps, true, 8, 8, StatusNullPointer},
      {"no step array", good, nullptr, true, 8, 8, StatusNullPointer},
      {"no step array, height 0", good, nullptr, true, 8, 0, StatusBadSize},
  };
  std::vector<std::pair<std::string, Convert>> converters;
  for (const VariantCase& v : RunnableVariants())
    converters.emplace_back(v.name, VariantCaller(v.convert));
  converters.emplace_back("reference", ConvertYCbCr420ToBGR24Scalar);
  for (const auto& converter : converters) {
    for (const Case& c : cases) {
      SCOPED_TRACE(converter.first + ": " + c.name);
      std::memset(out, 0xA5, sizeof out);
      EXPECT_EQ(c.status, converter.second(c.planes, c.steps, c.destination ? out : nullptr, 24,
                                           c.width, c.height, 5));
      for (uint8_t byte : out) ASSERT_EQ(0xA5, byte);
    }
  }
}

// White (235, 128, 128) comes out 254 from the 12-bit form and 255 from the
// other two, so it shows which form made each pair: levels 2 to 5 take the
// 12-bit form only when all eight addresses and steps are multiples of 16,
// and only for the first pairs - pairs % 4 pairs of a row.
TEST(YCbCr420ToBGR24, WhiteShowsTheFormByAlignment) {
  alignas(16) uint8_t y[2][32], cb[32], cr[32];
  alignas(16) uint8_t out[3 * 96];
  std::memset(y, 235, sizeof y);
  std::memset(cb, 128, sizeof cb);
  std::memset(cr, 128, sizeof cr);
  struct Case {
    const char* name;
    int32_t width;
    int32_t cr_step;
    int32_t destination_offset;
    int32_t twelve_bit_pairs;  // at levels 2 to 5
  };
  const Case cases[] = {
      {"width 16, aligned", 16, 16, 0, 8},
      {"width 16, Cr step 24", 16, 24, 0, 0},
      {"width 16, destination off by 16", 16, 16, 16, 8},
      {"width 16, destination off by 3", 16, 16, 3, 0},
      {"width 14, aligned", 14, 16, 0, 4},
      {"width 2, aligned", 2, 16, 0, 0},
      {"width 30, aligned", 30, 16, 0, 12},
  };
  std::vector<VariantCase> variants = RunnableVariants();
  for (const VariantCase& v : variants) {
    for (const Case& c : cases) {
      for (int reference = 0; reference < 2; ++reference) {
        SCOPED_TRACE(std::string(reference ? "reference at the level of " : "") + v.name + ", " +
                     c.name);
        std::memset(out, 0, sizeof out);
        const uint8_t* const planes[3] = {y[0], cb, cr};
        const int32_t steps[3] = {32, 16, c.cr_step};
        uint8_t* destination = out + c.destination_offset;
        const int32_t width = c.width;
        const ConvertStatus status =
            reference ? ConvertYCbCr420ToBGR24Scalar(planes, steps, destination, 96, width, 2,
                                                     v.level)
                      : v.convert(planes, steps, destination, 96, width, 2);
        EXPECT_EQ(StatusOk, status);
        const int32_t twelve = v.level >= 2 ? c.twelve_bit_pairs : 0;
        for (int row = 0; row < 2; ++row)
          for (int32_t x = 0; x < 3 * width; ++x)
            ASSERT_EQ(x / 6 < twelve ? 254 : 255, destination[row * 96 + x])
                << "row " << row << ", byte " << x;
      }
    }
  }
}

}  // namespace
