// Packed YUY2 to planar 4:2:0 (row E of the table): the byte rule, the
// statuses, and every cell at every level this processor runs against the
// scalar rule, with guard bytes and fenced pages around the rows.
#include "colour_conversion/YUY2ToYCbCr420.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "colour_conversion/ColorConvert.h"
#include "colour_conversion/ConversionTable.h"
#include "colour_conversion/PlaneHarness.h"
#include "colour_conversion/YUY2ToYCbCr420Scalar.h"
#include "colour_conversion/Yuy2PlanesHarness.h"

namespace {

// Each level's cell sits in this array, and the scalar function is the yardstick for all of them.
// Binding by reference keeps the array type, so the row can go to PackedToPlanarCells,
// ExpectSplitExample and ExpectSplitStatuses, whose parameters are references to arrays of
// ProcessorLevelCount entries; a decayed pointer would not bind there.
const auto& kRow = ColorConversionTable.yuy2_to_ycbcr420;

// The table's cell at `level`, or the scalar rule at level -1, between the
// sides of two fenced or sparse pictures.
const auto kConvert = [](int32_t level, const auto& s, const auto& d, int32_t width,
                         int32_t height) {
  // The fenced and sparse harnesses call with -1 first to make their reference picture, so the
  // sign is tested before the table is indexed.
  const PackedToPlanarConversion convert = level < 0 ? ConvertYUY2ToYCbCr420Scalar : kRow[level];
  return convert(s.PackedTop(), s.PackedStep(), d.Planes(), d.Steps(), width, height);
};

// The rule written out: bytes 0 and 2 of each group of every row to luma,
// bytes 1 and 3 of the upper row of each pair to the chroma planes.
void ExpectRule(const PackedSide& source, const PlanarSide& converted, const Yuy2PlanesLayout& l) {
  // An odd last row is dropped because chroma needs a full row pair: height 3 checks rows 0 and 1,
  // and row 2 has no converted bytes to compare.
  for (int32_t r = 0; r < (l.height & ~1); ++r) {
    const uint8_t* s = source.Row(r);
    // Each k covers four source bytes and two pixels. Width 5 gives k = 0 and 1, so source bytes 0
    // to 7 and luma bytes 0 to 3; the fifth pixel takes no part.
    for (int32_t k = 0; k < l.width / 2; ++k) {
      ASSERT_EQ(converted.Row(0, r)[2 * k], s[4 * k]) << "row " << r << " pair " << k;
      ASSERT_EQ(converted.Row(0, r)[2 * k + 1], s[4 * k + 2]) << "row " << r << " pair " << k;
      // Rows 0, 2, 4 supply chroma rows 0, 1, 2. Lower rows are checked for luma alone, as their
      // chroma is dropped, not averaged in.
      if (r % 2 == 0) {
        ASSERT_EQ(converted.Row(1, r / 2)[k], s[4 * k + 1]) << "row " << r << " pair " << k;
        ASSERT_EQ(converted.Row(2, r / 2)[k], s[4 * k + 3]) << "row " << r << " pair " << k;
      }
    }
  }
}

// Runs one layout through the scalar rule and then each runnable cell. The template arguments are
// spelled out because lambdas cannot deduce the std::function parameters. kHalf sizes the chroma
// planes for one row per pair and must agree with the rule checked by ExpectRule.
void ExpectEveryCell(const Yuy2PlanesLayout& l, uint32_t seed) {
  ExpectEveryCellMatchesScalar<PackedSide, PlanarSide>(
      l, ChromaRows::kHalf, seed,
      [&l](const PackedSide& s, const PlanarSide& d) {
        return ConvertYUY2ToYCbCr420Scalar(s.Top(), s.Step(), d.Planes(), d.Steps(), l.width,
                                           l.height);
      },
      PackedToPlanarCells(kRow, l.width, l.height),
      [&l](const PackedSide& s, const PlanarSide& d) { ExpectRule(s, d, l); });
}

TEST(YUY2ToYCbCr420, WorkedExamplesAtEveryLevel) {
  // The size of each expected vector also sizes the output buffer, so bytes that must stay
  // untouched are listed as 0xEE. In the first example the luma step is 5 and the chroma step 5 /
  // 2 = 2: the fifth luma byte of each row, the whole third luma row and the second chroma row
  // keep the fill. In the bottom-up example the base is the row 5, 6, 7, 8 with step -4, so that
  // row is the upper one and gives chroma 6 and 8.
  const SplitExample examples[] = {
      {"worked example, width 5, height 3",
       5,
       3,
       {0x10, 0x80, 0x11, 0x90, 0x12, 0x81, 0x13, 0x91, 0x14, 0x82,  //
        0x20, 0xA0, 0x21, 0xB0, 0x22, 0xA1, 0x23, 0xB1, 0x24, 0xA2,  //
        0x30, 0xC0, 0x31, 0xD0, 0x32, 0xC1, 0x33, 0xD1, 0x34, 0xC2},
       false,
       {{0x10, 0x11, 0x12, 0x13, 0xEE, 0x20, 0x21, 0x22, 0x23, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE},
        {0x80, 0x81, 0xEE, 0xEE},
        {0x90, 0x91, 0xEE, 0xEE}}},
      {"width 2, height 2: chroma from the upper row",
       2,
       2,
       {1, 2, 3, 4, 5, 6, 7, 8},
       false,
       {{1, 3, 5, 7}, {2}, {4}}},
      {"width 3, height 2: the third luma byte kept",
       3,
       2,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
       false,
       {{1, 3, 0xEE, 7, 9, 0xEE}, {2}, {4}}},
      {"bottom-up source: its last row is the top row",
       2,
       2,
       {1, 2, 3, 4, 5, 6, 7, 8},
       true,
       {{5, 7, 1, 3}, {6}, {8}}},
  };
  for (const SplitExample& e : examples) ExpectSplitExample(e, ConvertYUY2ToYCbCr420Scalar, kRow);
}

TEST(YUY2ToYCbCr420, Statuses) {
  using Case = SplitStatusCase;
  // Null arguments outrank bad sizes, which the two cases with both faults pin down. Accepted
  // sizes must fit the harness's fixed buffers, whose luma step is 8 and chroma step 4, so a wider
  // StatusOk case would make rows overlap.
  ExpectSplitStatuses(
      {
          {"source null", Case::kSource, 8, 8, StatusNullPointer},
          {"plane array null", Case::kPlaneArray, 8, 8, StatusNullPointer},
          {"plane 0 null", Case::kPlane0, 8, 8, StatusNullPointer},
          {"plane 1 null", Case::kPlane1, 8, 8, StatusNullPointer},
          {"plane 2 null", Case::kPlane2, 8, 8, StatusNullPointer},
          {"step array null", Case::kStepArray, 8, 8, StatusNullPointer},
          {"null plane before the width", Case::kPlane1, 0, 8, StatusNullPointer},
          {"null source before the height", Case::kSource, 8, 1, StatusNullPointer},
          {"width 1", Case::kNone, 1, 8, StatusBadSize},
          {"width 0", Case::kNone, 0, 8, StatusBadSize},
          {"width negative", Case::kNone, -2, 8, StatusBadSize},
          {"height 1", Case::kNone, 8, 1, StatusBadSize},
          {"height 0", Case::kNone, 8, 0, StatusBadSize},
          {"height negative", Case::kNone, 8, -4, StatusBadSize},
          {"width 2, height 2", Case::kNone, 2, 2, StatusOk},
          {"odd sizes: no odd-size status", Case::kNone, 7, 7, StatusOk},
      },
      ConvertYUY2ToYCbCr420Scalar, kRow);
}

TEST(YUY2ToYCbCr420, EveryCellMatchesScalarOnRandomPictures) {
  // Heights start at 2, the smallest accepted, since ExpectEveryCell requires StatusOk. The odd
  // ones leave a last row that must stay unconverted.
  ForRandomPictures(TestSeed() + 41, {2, 3, 4, 5, 8, 9}, ExpectEveryCell);
}

// Bytes 1 and 3 of the lower rows are never used: changing them changes nothing.
TEST(YUY2ToYCbCr420, LowerRowsChromaUnused) {
  std::mt19937 random(TestSeed() + 43);
  for (int32_t width : {2, 17, 48, 98}) {
    const Yuy2PlanesLayout l = RandomLayout(random, width, 6, false);
    SCOPED_TRACE(Describe(l));
    // Both pictures use the same layout and seed, so they are identical until the loop below
    // changes one of them.
    const PackedSide source(l, ChromaRows::kHalf, TestSeed());
    const PackedSide changed(l, ChromaRows::kHalf, TestSeed());
    for (int32_t r = 1; r < l.height; r += 2) {
      // Odd byte positions hold chroma. The bound stays within the exposed bytes: width 17 stops
      // before byte 32, leaving the odd pixel alone. XOR with 0xFF alters a byte whatever its
      // random value was.
      for (int32_t i = 1; i < 2 * (l.width & ~1); i += 2) changed.Row(r)[i] ^= 0xFF;
    }
    for (int32_t level = 0; level <= HighestRunnableLevel(); ++level) {
      SCOPED_TRACE("level " + std::to_string(level));
      // Both destinations start from the same seed, so bytes no cell writes are equal too, and
      // SameAs can differ only through what was converted.
      const PlanarSide from_source(l, ChromaRows::kHalf, 5);
      const PlanarSide from_changed(l, ChromaRows::kHalf, 5);
      EXPECT_EQ(kRow[level](source.Top(), source.Step(), from_source.Planes(), from_source.Steps(),
                            l.width, l.height),
                StatusOk);
      EXPECT_EQ(kRow[level](changed.Top(), changed.Step(), from_changed.Planes(),
                            from_changed.Steps(), l.width, l.height),
                StatusOk);
      EXPECT_TRUE(from_changed.SameAs(from_source));
    }
  }
}

TEST(YUY2ToYCbCr420, LargePictures) {
  // The 1918x1079 layout converts 1078 luma rows into 539 chroma rows, with odd offsets and steps.
  for (const Yuy2PlanesLayout& layout : LargeLayouts()) ExpectEveryCell(layout, TestSeed());
}

TEST(YUY2ToYCbCr420, NothingOutsideTheRowsIsTouched) {
  // Heights 3 and 7 in the harness leave the odd last row without access, so a cell that reads or
  // writes it faults instead of passing unnoticed.
  ExpectFencedCellsMatchScalar(ChromaRows::kHalf, kConvert);
}

TEST(YUY2ToYCbCr420, LargeStepsPastTwoGiB) {
  // For kHalf the harness uses height 4 with rows 2^30 bytes apart. Row 2 then starts at 2^31, one
  // more than a signed 32-bit offset can hold, so a cell must form row offsets at pointer width.
  // The two chroma rows reach just 1 GiB; the packed and luma rows carry this check.
  ExpectCellsMatchScalarPastTwoGiB(ChromaRows::kHalf, kConvert);
}

}  // namespace
