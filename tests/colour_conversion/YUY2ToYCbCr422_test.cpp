// Packed YUY2 to planar 4:2:2 (row C of the table): the byte rule, the
// statuses, the kernel choice, and every cell at every level this processor
// runs against the scalar rule, with guard bytes and fenced pages around the rows.
#include "colour_conversion/YUY2ToYCbCr422.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "colour_conversion/ColorConvert.h"
#include "colour_conversion/ConversionTable.h"
#include "colour_conversion/PlaneHarness.h"
#include "colour_conversion/YUY2ToYCbCr422Scalar.h"
#include "colour_conversion/Yuy2PlanesHarness.h"

namespace {

// The same array serves the hand-written examples, the status cases, the random and large pictures
// and, through kConvert, the fenced and sparse ones. It stays a reference to an array because the
// harness functions take the row with its length in the type.
const auto& kRow = ColorConversionTable.yuy2_to_ycbcr422;

// The table's cell at `level`, or the scalar rule at level -1, between the
// sides of two fenced or sparse pictures.
const auto kConvert = [](int32_t level, const auto& s, const auto& d, int32_t width,
                         int32_t height) {
  // Level -1 must not reach the table, where it would index before the first cell.
  const PackedToPlanarConversion convert = level < 0 ? ConvertYUY2ToYCbCr422Scalar : kRow[level];
  // The parameters are generic because FencedSides and SparseSides are unrelated types that share
  // these accessor names. PackedSide names its own Top and Step, so the guarded pictures go
  // through ExpectEveryCell instead.
  return convert(s.PackedTop(), s.PackedStep(), d.Planes(), d.Steps(), width, height);
};

// The rule written out: bytes 0 and 2 of each group to luma, 1 and 3 to the
// chroma planes, every row by itself.
void ExpectRule(const PackedSide& source, const PlanarSide& converted, const Yuy2PlanesLayout& l) {
  // No row is dropped here: height 3 checks three rows, and height 1 is a complete picture.
  for (int32_t r = 0; r < l.height; ++r) {
    const uint8_t* s = source.Row(r);
    // An odd last pixel has no group of four bytes, so width 3 checks one pair and leaves the
    // third luma byte out.
    for (int32_t k = 0; k < l.width / 2; ++k) {
      ASSERT_EQ(converted.Row(0, r)[2 * k], s[4 * k]) << "row " << r << " pair " << k;
      // Chroma is indexed by r itself, the same row as the luma, since each row keeps its own
      // chroma.
      ASSERT_EQ(converted.Row(1, r)[k], s[4 * k + 1]) << "row " << r << " pair " << k;
      ASSERT_EQ(converted.Row(0, r)[2 * k + 1], s[4 * k + 2]) << "row " << r << " pair " << k;
      ASSERT_EQ(converted.Row(2, r)[k], s[4 * k + 3]) << "row " << r << " pair " << k;
    }
  }
}

// kEvery gives the chroma planes as many rows as the luma plane. With kHalf they would be too
// short for this conversion, and ExpectRule would look past their last row.
void ExpectEveryCell(const Yuy2PlanesLayout& l, uint32_t seed) {
  ExpectEveryCellMatchesScalar<PackedSide, PlanarSide>(
      l, ChromaRows::kEvery, seed,
      [&l](const PackedSide& s, const PlanarSide& d) {
        return ConvertYUY2ToYCbCr422Scalar(s.Top(), s.Step(), d.Planes(), d.Steps(), l.width,
                                           l.height);
      },
      PackedToPlanarCells(kRow, l.width, l.height),
      [&l](const PackedSide& s, const PlanarSide& d) { ExpectRule(s, d, l); });
}

TEST(YUY2ToYCbCr422, WorkedExamplesAtEveryLevel) {
  // With width 2 the chroma step is 1, so the height 3 example lists one chroma byte per row: 2,
  // 6, 10 and 4, 8, 12. The bottom-up example reverses the chroma rows along with the luma: the
  // source base is byte 5, giving 6 then 2 and 8 then 4.
  const SplitExample examples[] = {
      {"worked example, width 5",
       5,
       1,
       {0x10, 0x80, 0x11, 0x90, 0x12, 0x81, 0x13, 0x91, 0x14, 0x82},
       false,
       {{0x10, 0x11, 0x12, 0x13, 0xEE}, {0x80, 0x81}, {0x90, 0x91}}},
      {"width 3, height 1: the third luma byte kept",
       3,
       1,
       {1, 2, 3, 4, 5, 6},
       false,
       {{1, 3, 0xEE}, {2}, {4}}},
      {"height 3, rows never paired",
       2,
       3,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
       false,
       {{1, 3, 5, 7, 9, 11}, {2, 6, 10}, {4, 8, 12}}},
      {"bottom-up source: its last row is the top row",
       2,
       2,
       {1, 2, 3, 4, 5, 6, 7, 8},
       true,
       {{5, 7, 1, 3}, {6, 2}, {8, 4}}},
  };
  for (const SplitExample& e : examples) ExpectSplitExample(e, ConvertYUY2ToYCbCr422Scalar, kRow);
}

TEST(YUY2ToYCbCr422, Statuses) {
  using Case = SplitStatusCase;
  // Height 1 is accepted because rows are not paired. StatusOk cases can be at most 8 wide and 8
  // high: the harness puts the chroma planes 32 bytes apart with step 4, so 8 rows fill each one
  // exactly.
  ExpectSplitStatuses(
      {
          {"source null", Case::kSource, 8, 8, StatusNullPointer},
          {"plane array null", Case::kPlaneArray, 8, 8, StatusNullPointer},
          {"step array null", Case::kStepArray, 8, 8, StatusNullPointer},
          {"plane 0 null", Case::kPlane0, 8, 8, StatusNullPointer},
          {"plane 1 null", Case::kPlane1, 8, 8, StatusNullPointer},
          {"plane 2 null", Case::kPlane2, 8, 8, StatusNullPointer},
          {"null plane before the width", Case::kPlane2, 0, 8, StatusNullPointer},
          {"null source before the height", Case::kSource, 8, 0, StatusNullPointer},
          {"width 1", Case::kNone, 1, 8, StatusBadSize},
          {"width 0", Case::kNone, 0, 8, StatusBadSize},
          {"width negative", Case::kNone, -6, 8, StatusBadSize},
          {"height 0", Case::kNone, 8, 0, StatusBadSize},
          {"height negative", Case::kNone, 8, -3, StatusBadSize},
          {"width 2, height 1", Case::kNone, 2, 1, StatusOk},
          {"odd width: no odd-size status", Case::kNone, 7, 8, StatusOk},
      },
      ConvertYUY2ToYCbCr422Scalar, kRow);
}

TEST(YUY2ToYCbCr422, EveryCellMatchesScalarOnRandomPictures) {
  // Heights 1, 3 and 5 make sure that no cell depends on handling rows in twos.
  ForRandomPictures(TestSeed() + 31, {1, 2, 3, 5, 8}, ExpectEveryCell);
}

// The aligned kernel needs the source, plane 0, both their steps and the even
// width on 16s; the chroma planes play no part.
TEST(YUY2ToYCbCr422, KernelChoice) {
  // The layout values follow the field order: width, height, packed step, plane steps, packed
  // offset, plane offsets. Offsets count from a 64-byte boundary, so 0 also lies on a 16.
  struct ChoiceCase {
    const char* name;
    Yuy2PlanesLayout layout;
    bool aligned;
  };
  // Most refusals break a single condition: step 40 is 2 * 16 + 8, and plane 0 step 24 is 16 + 8.
  // Width 17 passes because 17 & ~1 is 16, while 18 stays 18 and leaves 2 over.
  const ChoiceCase cases[] = {
      {"width 16, all on 16s", {16, 4, 32, {16, 8, 8}, 0, {0, 0, 0}}, true},
      {"width 48", {48, 4, 96, {48, 24, 24}, 0, {0, 0, 0}}, true},
      {"width 17 rounds to 16", {17, 4, 48, {32, 9, 9}, 0, {0, 0, 0}}, true},
      {"source 1 byte off", {16, 4, 32, {16, 8, 8}, 1, {0, 0, 0}}, false},
      {"source step 8 off", {16, 4, 40, {16, 8, 8}, 0, {0, 0, 0}}, false},
      {"plane 0 step 8 more than the row", {16, 4, 32, {24, 8, 8}, 0, {0, 0, 0}}, false},
      {"plane 0 8 bytes off", {16, 4, 32, {16, 8, 8}, 0, {8, 0, 0}}, false},
      {"width 18", {18, 4, 48, {32, 9, 9}, 0, {0, 0, 0}}, false},
      {"width 30", {30, 4, 64, {32, 15, 15}, 0, {0, 0, 0}}, false},
      {"chroma at odd addresses and steps", {32, 4, 64, {32, 17, 19}, 0, {0, 3, 5}}, true},
      {"negative steps of 16s", {16, 4, -32, {-16, -8, -8}, 0, {0, 0, 0}}, true},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // These two pictures supply real addresses for the choice; nothing is converted into them.
    const PackedSide source(c.layout, ChromaRows::kEvery, TestSeed());
    const PlanarSide destination(c.layout, ChromaRows::kEvery, TestSeed());
    EXPECT_EQ(TakesAlignedSplitKernel(source.Top(), source.Step(), destination.Planes()[0],
                                      destination.Steps()[0], c.layout.width & ~1),
              c.aligned);
    // The same layout then goes through each runnable cell, so whichever kernel is chosen must
    // also give the scalar rule's bytes.
    ExpectEveryCell(c.layout, TestSeed());
  }
}

TEST(YUY2ToYCbCr422, LargePictures) {
  // Three of these layouts meet the aligned kernel's conditions, one with negative steps; the
  // 1918x1079 one, at odd offsets, does not.
  for (const Yuy2PlanesLayout& layout : LargeLayouts()) ExpectEveryCell(layout, TestSeed());
}

TEST(YUY2ToYCbCr422, NothingOutsideTheRowsIsTouched) {
  // Chroma rows hold exactly width / 2 bytes: at width 30 that is 15, so a 16-byte store at the
  // row's start would run into the fence after it.
  ExpectFencedCellsMatchScalar(ChromaRows::kEvery, kConvert);
}

TEST(YUY2ToYCbCr422, LargeStepsPastTwoGiB) {
  // Height 3 is enough here, as the third row of all four buffers, chroma included, starts at 2 *
  // 2^30 = 2^31 bytes.
  ExpectCellsMatchScalarPastTwoGiB(ChromaRows::kEvery, kConvert);
}

}  // namespace
