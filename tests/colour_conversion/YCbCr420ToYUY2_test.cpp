// Planar 4:2:0 to YUY2: the byte rule, the statuses, the kernel choice, and
// every cell of the table's row at every level this processor runs, against
// the scalar rule, with guard bytes and fenced pages around the rows.
#include "colour_conversion/YCbCr420ToYUY2.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "colour_conversion/ColorConvert.h"
#include "colour_conversion/ConversionTable.h"
#include "colour_conversion/PlaneHarness.h"
#include "colour_conversion/YCbCr420ToYUY2Scalar.h"

namespace {

// Where a picture's four buffers lie: steps (luma, plane 1, plane 2,
// destination), each signed, and how far each top row is from a 64-byte boundary.
struct Yuy2Layout {
  // Sizes may be odd. The conversion handles only the even part, so a 5 x 3 picture converts as 4
  // x 2 and its last column and row must stay as they were.
  int32_t width;
  int32_t height;
  int32_t steps[4];
  int32_t misalignment[4];
};

std::string Describe(const Yuy2Layout& l) {
  return testing::PrintToString(l.width) + "x" + testing::PrintToString(l.height) + " steps " +
         testing::PrintToString(std::vector<int32_t>(l.steps, l.steps + 4)) + " offsets " +
         testing::PrintToString(std::vector<int32_t>(l.misalignment, l.misalignment + 4));
}

// Rounds up, so a plane has a sample for an odd last column too: width 5 gives 3. The rule itself
// reads only width / 2 = 2 of them, which is why the picture exposes fewer bytes than a row holds.
int32_t ChromaWidth(int32_t width) { return (width + 1) / 2; }
int32_t ChromaHeight(int32_t height) { return (height + 1) / 2; }

// The source planes of one picture and fresh destinations for it.
class Yuy2Picture {
 public:
  // Each plane gets a seed of its own, so the planes hold unrelated bytes and a kernel that swaps
  // two of them gives a visibly different result.
  Yuy2Picture(const Yuy2Layout& layout, uint32_t seed)
      : layout_(layout),
        luma_(layout.width, layout.height, layout.steps[0], layout.misalignment[0], seed),
        byte3_(ChromaWidth(layout.width), ChromaHeight(layout.height), layout.steps[1],
               layout.misalignment[1], seed + 1),
        byte1_(ChromaWidth(layout.width), ChromaHeight(layout.height), layout.steps[2],
               layout.misalignment[2], seed + 2),
        destination_seed_(seed + 3) {
    // Exactly what the rule reads.
    luma_.Expose(layout.width & ~1, layout.height & ~1);
    // Rounded down, unlike the plane's own size: at width 5 a row has 3 bytes and 2 are exposed.
    // The third belongs to the odd column, which no correct kernel may read.
    byte3_.Expose(layout.width / 2, layout.height / 2);
    byte1_.Expose(layout.width / 2, layout.height / 2);
    // The order here is the argument order of the conversion: plane 1 supplies byte 3 of each
    // four-byte group and plane 2 supplies byte 1, hence the member names. The addresses point
    // into this picture's planes, so the picture must outlive every call that uses them.
    planes_[0] = luma_.Top();
    planes_[1] = byte3_.Top();
    planes_[2] = byte1_.Top();
    for (int p = 0; p < 3; ++p) steps_[p] = layout.steps[p];
  }

  // A fresh destination of the same bytes each time; only the bytes the rule
  // writes are accessible.
  GuardedPlane Destination() const {
    // YUY2 takes two bytes a pixel, so a row of width 5 is 10 bytes long, of which the Expose call
    // below opens the first 8.
    GuardedPlane destination(2 * layout_.width, layout_.height, layout_.steps[3],
                             layout_.misalignment[3], destination_seed_);
    destination.Expose(2 * (layout_.width & ~1), layout_.height & ~1);
    return destination;
  }
  const uint8_t* const* Planes() const { return planes_; }
  const int32_t* Steps() const { return steps_; }
  const Yuy2Layout& Layout() const { return layout_; }
  const GuardedPlane& Luma() const { return luma_; }
  const GuardedPlane& Byte3() const { return byte3_; }
  const GuardedPlane& Byte1() const { return byte1_; }

 private:
  Yuy2Layout layout_;
  GuardedPlane luma_;
  GuardedPlane byte3_;
  GuardedPlane byte1_;
  // Kept so that every destination of this picture starts with the same bytes. Comparing two whole
  // planes then also shows a stray write, because bytes that neither conversion wrote are equal
  // from the start.
  uint32_t destination_seed_;
  const uint8_t* planes_[3];
  int32_t steps_[3];
};

// The scalar rule's own output, checked byte by byte against the rule written
// out here: each group of the even part, and every other byte unchanged.
void ExpectScalarRule(const Yuy2Picture& picture, const GuardedPlane& converted) {
  const Yuy2Layout& l = picture.Layout();
  // Starts from the same seeded bytes as the plane under test, so whatever the loops below leave
  // alone stands for "unchanged" in the final comparison.
  GuardedPlane expected = picture.Destination();
  for (int32_t r = 0; r < (l.height & ~1); ++r) {
    const uint8_t* y = picture.Luma().Row(r);
    // Two luma rows share one row of each chroma plane: rows 0 and 1 use row 0, rows 2 and 3 use
    // row 1.
    const uint8_t* b3 = picture.Byte3().Row(r / 2);
    const uint8_t* b1 = picture.Byte1().Row(r / 2);
    uint8_t* d = expected.Row(r);
    // One group of four bytes for each pixel pair. For k = 1, luma samples 2 and 3 go to bytes 4
    // and 6, sample 1 of plane 2 to byte 5 and sample 1 of plane 1 to byte 7. An odd width drops
    // its last pixel, since 5 / 2 is 2.
    for (int32_t k = 0; k < l.width / 2; ++k) {
      d[4 * k] = y[2 * k];
      d[4 * k + 1] = b1[k];
      d[4 * k + 2] = y[2 * k + 1];
      d[4 * k + 3] = b3[k];
    }
  }
  EXPECT_TRUE(converted.SameAs(expected)) << "scalar rule";
}

// Runs the scalar rule, then every runnable cell of row A on fresh
// destinations; each must give the scalar bytes, guards included.
void ExpectEveryCellMatchesScalar(const Yuy2Picture& picture) {
  const Yuy2Layout& l = picture.Layout();
  SCOPED_TRACE(Describe(l));
  GuardedPlane reference = picture.Destination();
  // A fatal assertion, because the comparisons below mean nothing without a converted reference.
  // It leaves only this function; the calling test goes on with its next picture.
  ASSERT_EQ(ConvertYCbCr420ToYUY2Scalar(picture.Planes(), picture.Steps(), reference.Top(),
                                        reference.Step(), l.width, l.height),
            StatusOk);
  // The reference is checked against the written-out rule before any cell is compared with it, so
  // a cell cannot pass merely by sharing an error with the scalar code.
  ExpectScalarRule(picture, reference);
  // Cells are called straight from the table, so the dispatch level need not be changed. Levels
  // above the highest runnable one are left out, as this processor cannot execute them.
  for (int32_t level = 0; level <= HighestRunnableLevel(); ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    // A new destination at each level: in a reused one, a cell that wrote nothing would pass on
    // the previous cell's output.
    GuardedPlane converted = picture.Destination();
    EXPECT_EQ(ColorConversionTable.ycbcr420_to_yuy2[level](picture.Planes(), picture.Steps(),
                                                           converted.Top(), converted.Step(),
                                                           l.width, l.height),
              StatusOk);
    EXPECT_TRUE(converted.SameAs(reference));
  }
}

// Adding 15 and clearing the low four bits gives the next multiple of 16 and keeps exact
// multiples: 50 becomes 64 and 64 stays 64.
int32_t RoundUp16(int32_t n) { return (n + 15) & ~15; }

// A random layout: tight, padded or 16-aligned steps, either sign, any offset;
// with `aligned` every step and top row a multiple of 16.
Yuy2Layout RandomLayout(std::mt19937& random, int32_t width, int32_t height, bool aligned) {
  Yuy2Layout l{width, height, {}, {}};
  // The shortest step each buffer can have without its rows overlapping. Width 50 gives 50, 25, 25
  // and 100.
  const int32_t row_bytes[4] = {width, ChromaWidth(width), ChromaWidth(width), 2 * width};
  for (int p = 0; p < 4; ++p) {
    // Drawn separately for each buffer, so one picture can mix tight, padded and aligned steps.
    // Kind 0 keeps the tight step.
    const uint32_t kind = random() % 4;
    int32_t step = row_bytes[p];
    if (aligned || kind == 2) {
      // Adds 0, 16 or 32 bytes to the rounded length, so a 50-byte row gets a step of 64, 80 or
      // 96.
      step = RoundUp16(row_bytes[p]) + 16 * static_cast<int32_t>(random() % 3);
    } else if (kind == 1) {
      step += 1 + static_cast<int32_t>(random() % 40);
    } else if (kind == 3) {
      step += static_cast<int32_t>(random() % 4);
    }
    // About one buffer in four runs bottom-up. Aligned layouts keep positive steps: the streaming
    // choice depends on the signed sum of the steps, and the large-picture test divides by that
    // sum.
    const bool negative = !aligned && random() % 4 == 0;
    l.steps[p] = negative ? -step : step;
    l.misalignment[p] = aligned ? 0 : static_cast<int32_t>(random() % 16);
  }
  return l;
}

// A 4 x 2 picture small enough to follow by hand. Every sample has a different value, so a
// misplaced byte shows where it came from, and both output rows repeat the single row of each
// chroma plane.
TEST(YCbCr420ToYUY2, WorkedExample) {
  const uint8_t luma[8] = {0x10, 0x11, 0x12, 0x13, 0x20, 0x21, 0x22, 0x23};
  const uint8_t plane1[2] = {0x80, 0x81};
  const uint8_t plane2[2] = {0x90, 0x91};
  const uint8_t* planes[3] = {luma, plane1, plane2};
  const int32_t steps[3] = {4, 2, 2};
  const std::vector<uint8_t> expected = {0x10, 0x90, 0x11, 0x80, 0x12, 0x91, 0x13, 0x81,
                                         0x20, 0x90, 0x21, 0x80, 0x22, 0x91, 0x23, 0x81};
  std::vector<uint8_t> out(16, 0);
  EXPECT_EQ(ConvertYCbCr420ToYUY2Scalar(planes, steps, out.data(), 8, 4, 2), StatusOk);
  EXPECT_EQ(out, expected);
  for (int32_t level = 0; level <= HighestRunnableLevel(); ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    // The entry takes no level argument, so the level is forced for this pass of the loop.
    ScopedDispatchLevel forced(level);
    // Clears the preceding result, which would otherwise let a call that writes nothing pass.
    std::fill(out.begin(), out.end(), 0);
    EXPECT_EQ(ConvertYCbCr420ToYUY2(planes, steps, out.data(), 8, 4, 2), StatusOk);
    EXPECT_EQ(out, expected);
  }
}

// The entry as a host meets it: at the level that InitColorConvert chose for
// this processor (on an emulated one, the level its model must get).
TEST(YCbCr420ToYUY2, EntryAtTheChosenLevel) {
  // Has to come before CpuDispatchLevel is read or the entry is called, because it is what picks
  // the level this test is about.
  InitColorConvert();
  // Without the variable the level is not checked, only the converted bytes. Text that is not a
  // number reads as 0 and so demands level 0.
  if (const char* expected = std::getenv("PARVENIX_TEST_EXPECTED_LEVEL")) {
    ASSERT_EQ(CpuDispatchLevel, std::atoi(expected));
  }
  // The added constant gives this test a different random sequence from the others that start from
  // the same seed.
  std::mt19937 random(TestSeed() + 11);
  const int32_t widths[] = {2, 16, 50, 64, 98, 176, 352};
  for (int32_t width : widths) {
    for (int variant = 0; variant < 3; ++variant) {
      const Yuy2Layout layout =
          RandomLayout(random, width, 2 + 2 * variant + variant / 2, variant == 0);
      const Yuy2Picture picture(layout, static_cast<uint32_t>(random()));
      SCOPED_TRACE(Describe(layout));
      GuardedPlane reference = picture.Destination();
      ConvertYCbCr420ToYUY2Scalar(picture.Planes(), picture.Steps(), reference.Top(),
                                  reference.Step(), width, layout.height);
      GuardedPlane converted = picture.Destination();
      EXPECT_EQ(ConvertYCbCr420ToYUY2(picture.Planes(), picture.Steps(), converted.Top(),
                                      converted.Step(), width, layout.height),
                StatusOk);
      EXPECT_TRUE(converted.SameAs(reference));
    }
  }
}

TEST(YCbCr420ToYUY2, OddSizeLeavesLastColumnAndRow) {
  // 3 x 3: the 2 x 2 part converts; bytes 4 and 5 of rows 0 and 1, and all of row 2, stay.
  const uint8_t luma[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const uint8_t plane1[4] = {0xA1, 0xA2, 0xA3, 0xA4};
  const uint8_t plane2[4] = {0xB1, 0xB2, 0xB3, 0xB4};
  const uint8_t* planes[3] = {luma, plane1, plane2};
  const int32_t steps[3] = {3, 2, 2};
  const std::vector<uint8_t> expected = {1,    0xB1, 2,    0xA1, 0xEE, 0xEE,  //
                                         4,    0xB1, 5,    0xA1, 0xEE, 0xEE,  //
                                         0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  // The filler 0xEE occurs in none of the source planes, so a byte written beyond the even part
  // cannot look untouched.
  std::vector<uint8_t> out(18, 0xEE);
  EXPECT_EQ(ConvertYCbCr420ToYUY2Scalar(planes, steps, out.data(), 6, 3, 3), StatusOk);
  EXPECT_EQ(out, expected);
  for (int32_t level = 0; level <= HighestRunnableLevel(); ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    std::fill(out.begin(), out.end(), 0xEE);
    EXPECT_EQ(ColorConversionTable.ycbcr420_to_yuy2[level](planes, steps, out.data(), 6, 3, 3),
              StatusOk);
    EXPECT_EQ(out, expected);
  }
}

TEST(YCbCr420ToYUY2, RefusedCallsWriteNothing) {
  // Names the one argument to replace by null; kNone leaves them all valid, so that only the size
  // can be at fault.
  enum Missing { kNone, kPlaneArray, kStepArray, kPlane0, kPlane1, kPlane2, kDestination };
  struct StatusCase {
    const char* name;
    Missing missing;
    int32_t width;
    int32_t height;
    ConvertStatus status;
  };
  // A null plane or destination outranks a bad size: plane 1 null with height -1 gives
  // StatusNullPointer. A width or height of 1 is refused because its even part is empty, whereas 3
  // x 3 still converts its 2 x 2 part.
  const StatusCase cases[] = {
      {"plane 0 null", kPlane0, 8, 8, StatusNullPointer},
      {"plane 1 null", kPlane1, 8, 8, StatusNullPointer},
      {"plane 2 null", kPlane2, 8, 8, StatusNullPointer},
      {"destination null", kDestination, 8, 8, StatusNullPointer},
      {"destination null, width 0", kDestination, 0, 8, StatusNullPointer},
      {"plane 1 null, height -1", kPlane1, 8, -1, StatusNullPointer},
      {"plane array null", kPlaneArray, 8, 8, StatusNullPointer},
      {"step array null", kStepArray, 8, 8, StatusNullPointer},
      {"width 1", kNone, 1, 8, StatusBadSize},
      {"width 0", kNone, 0, 8, StatusBadSize},
      {"width -2", kNone, -2, 8, StatusBadSize},
      {"width INT_MIN", kNone, INT_MIN, 8, StatusBadSize},
      {"height 1", kNone, 8, 1, StatusBadSize},
      {"height 0", kNone, 8, 0, StatusBadSize},
      {"height -8", kNone, 8, -8, StatusBadSize},
      {"width 1, height 1", kNone, 1, 1, StatusBadSize},
  };
  // The buffers are for a valid 8 x 8 picture whatever size a case passes, so only the arguments
  // under test are wrong.
  const Yuy2Layout layout{8, 8, {8, 4, 4, 16}, {0, 0, 0, 0}};
  const Yuy2Picture picture(layout, TestSeed());
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy of the three addresses, since the cases put nulls in it while the picture is shared
    // by all of them.
    const uint8_t* planes[3] = {picture.Planes()[0], picture.Planes()[1], picture.Planes()[2]};
    if (c.missing == kPlane0) planes[0] = nullptr;
    if (c.missing == kPlane1) planes[1] = nullptr;
    if (c.missing == kPlane2) planes[2] = nullptr;
    const uint8_t* const* plane_array = c.missing == kPlaneArray ? nullptr : planes;
    const int32_t* step_array = c.missing == kStepArray ? nullptr : picture.Steps();
    const GuardedPlane untouched = picture.Destination();
    // Makes a destination for each call and compares it even when null is passed in its place. The
    // references it captures are valid because it is used only within this pass of the loop.
    auto run = [&](PlanarToPackedConversion convert) {
      GuardedPlane out = picture.Destination();
      EXPECT_EQ(convert(plane_array, step_array, c.missing == kDestination ? nullptr : out.Top(),
                        out.Step(), c.width, c.height),
                c.status);
      EXPECT_TRUE(out.SameAs(untouched));
    };
    run(ConvertYCbCr420ToYUY2Scalar);
    for (int32_t level = 0; level <= HighestRunnableLevel(); ++level) {
      SCOPED_TRACE("level " + std::to_string(level));
      run(ColorConversionTable.ycbcr420_to_yuy2[level]);
      // Matters only to the entry called next; the table cell above was picked by its index.
      ScopedDispatchLevel forced(level);
      run(ConvertYCbCr420ToYUY2);
    }
  }
}

TEST(YCbCr420ToYUY2, KernelChoice) {
  struct ChoiceCase {
    const char* name;
    uintptr_t addresses[4];  // plane 0, 1, 2, destination
    int32_t steps[4];
    int32_t height;
    int32_t streaming;
  };
  // The rule multiplies the signed sum of the four steps by the height and needs more than
  // 524,288, with every address and step a multiple of 16. Steps 128, 64, 64 and 256 add up to
  // 512: height 1025 gives 524,800 and streams, 1024 gives exactly the limit and does not. With
  // -128 the sum is 256, and 2049 rows give 524,544. The last case reaches 2^30 times 2^20, which
  // a 32-bit product cannot hold.
  const ChoiceCase cases[] = {
      {"product 524,800", {0x1000, 0x2000, 0x3000, 0x4000}, {128, 64, 64, 256}, 1025, 1},
      {"product exactly 524,288", {0x1000, 0x2000, 0x3000, 0x4000}, {128, 64, 64, 256}, 1024, 0},
      {"destination step 8 off", {0x1000, 0x2000, 0x3000, 0x4000}, {128, 64, 64, 264}, 1025, 0},
      {"plane 1 one byte off", {0x1000, 0x2001, 0x3000, 0x4000}, {128, 64, 64, 256}, 1025, 0},
      {"plane 0 eight bytes off", {0x1008, 0x2000, 0x3000, 0x4000}, {128, 64, 64, 256}, 1025, 0},
      {"plane 2 step 4 off", {0x1000, 0x2000, 0x3000, 0x4000}, {128, 64, 68, 256}, 1025, 0},
      {"destination one byte off", {0x1000, 0x2000, 0x3000, 0x4001}, {128, 64, 64, 256}, 1025, 0},
      {"negative steps", {0x1000, 0x2000, 0x3000, 0x4000}, {-128, -64, -64, -256}, 4096, 0},
      {"mixed signs, positive sum", {0x1000, 0x2000, 0x3000, 0x4000}, {-128, 64, 64, 256}, 2049, 1},
      {"odd height past the limit",
       {0x1000, 0x2000, 0x3000, 0x4000},
       {1920, 960, 960, 3840},
       1081,
       1},
      {"beyond 32 bits",
       {0x1000, 0x2000, 0x3000, 0x4000},
       {1 << 28, 1 << 28, 1 << 28, 1 << 28},
       1 << 20,
       1},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    const uint8_t* planes[3];
    // Made-up addresses with no memory behind them. The choice may only do arithmetic on them;
    // reading through one would probably crash the test.
    for (int p = 0; p < 3; ++p) planes[p] = reinterpret_cast<const uint8_t*>(c.addresses[p]);
    EXPECT_EQ(
        TakesStreamingKernel(planes, c.steps, reinterpret_cast<const uint8_t*>(c.addresses[3]),
                             c.steps[3], c.height),
        c.streaming);
  }
}

TEST(YCbCr420ToYUY2, EveryCellMatchesScalarOnRandomPictures) {
  std::mt19937 random(TestSeed());
  // Widths lie on and around multiples of 16, 32 and 64, where kernels change from whole blocks to
  // their tails. Even the largest picture here, 722 x 16, stays far below the streaming limit, so
  // streaming has tests of its own.
  const int32_t widths[] = {2,  3,  4,  6,  14, 15, 16, 17, 18,  30,  31,  32,  33,  34,  46,  48,
                            50, 62, 63, 64, 66, 94, 96, 98, 126, 128, 130, 190, 255, 258, 640, 722};
  const int32_t heights[] = {2, 3, 4, 5, 6, 9, 16};
  for (int32_t width : widths) {
    for (int32_t height : heights) {
      for (int variant = 0; variant < 2; ++variant) {
        const Yuy2Layout layout = RandomLayout(random, width, height, variant == 1);
        ExpectEveryCellMatchesScalar(Yuy2Picture(layout, static_cast<uint32_t>(random())));
      }
    }
  }
}

// Aligned pictures just past the streaming limit, so that the streaming
// kernels meet every tail: 32-pixel blocks, a 16-pixel block, single pairs.
TEST(YCbCr420ToYUY2, LargeRandomPicturesOnTheStreamingKernel) {
  std::mt19937 random(TestSeed() + 7);
  for (int32_t width = 2; width <= 100; width += 1 + static_cast<int32_t>(random() % 3)) {
    // The height of 2 is provisional. The steps depend only on the width, and the height that
    // passes the limit can be worked out only once they are known.
    Yuy2Layout layout = RandomLayout(random, width, 2, true);
    const int32_t step_sum = layout.steps[0] + layout.steps[1] + layout.steps[2] + layout.steps[3];
    // Dividing rounds down, so one more row always takes the product over 0x80000, which is
    // 524,288. At a step sum of 64 that is 8192 + 1 rows, or 524,352. The extra 0 to 2 rows bring
    // in both even and odd heights.
    layout.height = 0x80000 / step_sum + 1 + static_cast<int32_t>(random() % 3);
    const Yuy2Picture picture(layout, static_cast<uint32_t>(random()));
    GuardedPlane destination = picture.Destination();
    // Fatal, because a picture that missed the streaming kernel would test nothing new here. The
    // destination serves only for its address and step; the comparison below makes its own.
    ASSERT_EQ(TakesStreamingKernel(picture.Planes(), picture.Steps(), destination.Top(),
                                   destination.Step(), layout.height),
              1)
        << Describe(layout);
    ExpectEveryCellMatchesScalar(picture);
  }
}

TEST(YCbCr420ToYUY2, ChromaPlanesWithTheirOwnSteps) {
  // The two chroma steps differ in size, and in the last layout also in sign, so a kernel that
  // moves both chroma pointers by one shared step reads wrong rows.
  const Yuy2Layout layouts[] = {
      {64, 8, {64, 32, 96, 128}, {0, 0, 0, 0}},
      {64, 8, {64, 96, 32, 128}, {0, 0, 0, 0}},
      {50, 6, {-50, 25, -40, 100}, {1, 2, 3, 4}},
  };
  for (const Yuy2Layout& layout : layouts) {
    ExpectEveryCellMatchesScalar(Yuy2Picture(layout, TestSeed()));
  }
}

// Pictures that cross the streaming limit, aligned and not.
TEST(YCbCr420ToYUY2, LargePicturesOnBothKernels) {
  struct LargeCase {
    Yuy2Layout layout;
    int32_t streaming;
  };
  // Width 50 is 32 + 16 + 2, so it meets a large block, a small block and a single pair in one
  // row; its step sum of 240 times 2200 rows is 528,000, just past the limit. Width 1938 leaves 18
  // pixels after its 32-pixel blocks and 1922 leaves 2. The bottom-up 1920 x 1080 picture has a
  // negative sum and never streams.
  const LargeCase cases[] = {
      {{128, 1025, {128, 64, 64, 256}, {0, 0, 0, 0}}, 1},
      {{128, 1024, {128, 64, 64, 256}, {0, 0, 0, 0}}, 0},
      {{128, 1025, {128, 64, 64, 264}, {0, 0, 0, 0}}, 0},
      {{128, 1025, {128, 64, 64, 256}, {0, 1, 0, 0}}, 0},
      {{50, 2200, {64, 32, 32, 112}, {0, 0, 0, 0}}, 1},
      {{1920, 1080, {1920, 960, 960, 3840}, {0, 0, 0, 0}}, 1},
      {{1938, 1081, {1952, 976, 976, 3888}, {0, 0, 0, 0}}, 1},
      {{1922, 1082, {1936, 976, 976, 3856}, {0, 0, 0, 0}}, 1},
      {{1920, 1080, {-1920, -960, -960, -3840}, {0, 0, 0, 0}}, 0},
      {{1918, 1079, {1919, 961, 967, 3845}, {3, 5, 7, 9}}, 0},
  };
  for (const LargeCase& c : cases) {
    const Yuy2Picture picture(c.layout, TestSeed());
    GuardedPlane destination = picture.Destination();
    // Not fatal: the bytes are still compared below when the choice is not the expected one.
    EXPECT_EQ(TakesStreamingKernel(picture.Planes(), picture.Steps(), destination.Top(),
                                   destination.Step(), c.layout.height),
              c.streaming)
        << Describe(c.layout);
    ExpectEveryCellMatchesScalar(picture);
  }
}

// Every row alone on an accessible page between inaccessible ones, holding
// exactly the bytes the rule reads or writes: a kernel that touches one byte
// more, before or after a row, or the odd last row, faults.
TEST(YCbCr420ToYUY2, NothingOutsideTheRowsIsTouched) {
  const int32_t widths[] = {2, 3, 14, 16, 31, 32, 34, 48, 50, 64, 66, 96, 98, 2048};
  const int32_t heights[] = {2, 3, 34, 35};
  uint32_t seed = TestSeed();
  for (int32_t width : widths) {
    for (int32_t height : heights) {
      // The two low bits of shape give the four combinations; shape 2, for example, has rows that
      // start at a fence and run bottom-up.
      for (int shape = 0; shape < 4; ++shape) {
        const bool fence_after = (shape & 1) != 0;
        const bool bottom_up = (shape & 2) != 0;
        SCOPED_TRACE(testing::Message()
                     << width << "x" << height
                     << (fence_after ? " rows end at a fence" : " rows start at a fence")
                     << (bottom_up ? ", bottom-up" : ""));
        const int32_t even_width = width & ~1;
        const int32_t even_rows = height & ~1;
        // The full height is passed along with the even number of rows, so at height 35 only 34
        // luma rows are accessible. Chroma planes need no such difference, as 35 / 2 already
        // leaves out the odd row.
        const FencedPlane luma(even_width, height, even_rows, fence_after, bottom_up, ++seed);
        const FencedPlane byte3(width / 2, height / 2, height / 2, fence_after, bottom_up, ++seed);
        const FencedPlane byte1(width / 2, height / 2, height / 2, fence_after, bottom_up, ++seed);
        const uint8_t* planes[3] = {luma.Top(), byte3.Top(), byte1.Top()};
        const int32_t steps[3] = {luma.Step(), byte3.Step(), byte1.Step()};
        // Seeded with 1 while each tested destination gets 2, so the two start with different
        // contents. A byte that a cell fails to write then keeps a value unrelated to the
        // reference, where equal seeds would still leave the scalar result as the only witness.
        const FencedPlane reference(2 * even_width, height, even_rows, fence_after, bottom_up, 1);
        ASSERT_EQ(ConvertYCbCr420ToYUY2Scalar(planes, steps, reference.Top(), reference.Step(),
                                              width, height),
                  StatusOk);
        for (int32_t level = 0; level <= HighestRunnableLevel(); ++level) {
          SCOPED_TRACE("level " + std::to_string(level));
          const FencedPlane out(2 * even_width, height, even_rows, fence_after, bottom_up, 2);
          EXPECT_EQ(ColorConversionTable.ycbcr420_to_yuy2[level](planes, steps, out.Top(),
                                                                 out.Step(), width, height),
                    StatusOk);
          // Compared row by row, because inaccessible pages lie between the rows and a comparison
          // running across them would itself fault.
          for (int32_t r = 0; r < even_rows; ++r) {
            ASSERT_EQ(out.RowBytes(r), reference.RowBytes(r)) << "row " << r;
          }
        }
      }
    }
  }
}

}  // namespace
