// Planar 4:2:2 to YUY2 (row B of the table): the byte rule, the statuses, the
// path of each row, and every cell at every level this processor runs
// against the scalar rule, with guard bytes and fenced pages around the rows.
#include "colour_conversion/YCbCr422ToYUY2.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "colour_conversion/ColorConvert.h"
#include "colour_conversion/ConversionTable.h"
#include "colour_conversion/PlaneHarness.h"
#include "colour_conversion/YCbCr422ToYUY2Scalar.h"
#include "colour_conversion/Yuy2PlanesHarness.h"

namespace {

// Checks planar 4:2:2 to YUY2 conversion in two stages: the scalar converter is held to byte
// groups written out by hand, and the table's cells are then held to the scalar converter. The
// tests reach the cells through kRow, indexed by dispatch level. Small literal pictures and
// refused calls run directly, while random, large and fenced pictures go through the shared
// harness, which is handed either ExpectEveryCell or kConvert.
const auto& kRow = ColorConversionTable.ycbcr422_to_yuy2;

// The table's cell at `level`, or the scalar rule at level -1, between the
// sides of two fenced or sparse pictures.
const auto kConvert = [](int32_t level, const auto& s, const auto& d, int32_t width,
                         int32_t height) {
  // A negative level stands for the scalar converter, so it must be tested before kRow is indexed.
  // Levels from 0 up pick the cell.
  const PlanarToPackedConversion convert = level < 0 ? ConvertYCbCr422ToYUY2Scalar : kRow[level];
  return convert(s.Sources(), s.Steps(), d.PackedTop(), d.PackedStep(), width, height);
};

// The rule written out: every row's groups from its own luma and chroma rows.
void ExpectRule(const PlanarSide& source, const PackedSide& converted, const Yuy2PlanesLayout& l) {
  // Compares the pixels of complete pairs only: at width 5, k runs over 0 and 1, so bytes 0 to 7
  // of a row are checked and the odd fifth pixel is not.
  for (int32_t r = 0; r < l.height; ++r) {
    const uint8_t* y = source.Row(0, r);
    const uint8_t* b1 = source.Row(1, r);
    const uint8_t* b3 = source.Row(2, r);
    const uint8_t* d = converted.Row(r);
    for (int32_t k = 0; k < l.width / 2; ++k) {
      // Two luma bytes share one byte from each chroma plane. Pair 1 takes luma bytes 2 and 3 and
      // chroma byte 1 of both planes, and lands in destination bytes 4 to 7.
      const uint8_t group[4] = {y[2 * k], b1[k], y[2 * k + 1], b3[k]};
      for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(d[4 * k + i], group[i]) << "row " << r << " pair " << k << " byte " << i;
      }
    }
  }
}

// Supplies the scalar conversion, the row's cells and the longhand rule together, so that an error
// shared by the scalar code and the cells can still show up against ExpectRule.
void ExpectEveryCell(const Yuy2PlanesLayout& l, uint32_t seed) {
  ExpectEveryCellMatchesScalar<PlanarSide, PackedSide>(
      l, ChromaRows::kEvery, seed,
      [&l](const PlanarSide& s, const PackedSide& d) {
        return ConvertYCbCr422ToYUY2Scalar(s.Sources(), s.Steps(), d.Top(), d.Step(), l.width,
                                           l.height);
      },
      PlanarToPackedCells(kRow, l.width, l.height),
      [&l](const PlanarSide& s, const PackedSide& d) { ExpectRule(s, d, l); });
}

// Rows are stored without padding: width bytes of luma, width / 2 of each chroma plane and 2 *
// width of output. The size of expected also sets the size of the output buffer, so it must cover
// every row in full, kept bytes included.
struct SmallCase {
  const char* name;
  int32_t width;
  int32_t height;
  std::vector<uint8_t> luma;
  std::vector<uint8_t> plane1;
  std::vector<uint8_t> plane2;
  bool bottom_up;                 // the planes' bases at their last rows, negative steps
  std::vector<uint8_t> expected;  // 0xEE: left as it was
};

TEST(YCbCr422ToYUY2, WorkedExamplesAtEveryLevel) {
  const SmallCase cases[] = {
      {"worked example, width 4",
       4,
       1,
       {0x10, 0x11, 0x12, 0x13},
       {0x80, 0x81},
       {0x90, 0x91},
       false,
       {0x10, 0x80, 0x11, 0x90, 0x12, 0x81, 0x13, 0x91}},
      {"width 2, height 1", 2, 1, {0x10, 0x11}, {0x80}, {0x90}, false, {0x10, 0x80, 0x11, 0x90}},
      {"width 3, height 2: bytes 4 and 5 kept",
       3,
       2,
       {1, 2, 3, 4, 5, 6},
       {0xA1, 0xA2},
       {0xB1, 0xB2},
       false,
       {1, 0xA1, 2, 0xB1, 0xEE, 0xEE, 4, 0xA2, 5, 0xB2, 0xEE, 0xEE}},
      {"height 3, each row its own chroma",
       2,
       3,
       {1, 2, 3, 4, 5, 6},
       {0xA1, 0xA2, 0xA3},
       {0xB1, 0xB2, 0xB3},
       false,
       {1, 0xA1, 2, 0xB1, 3, 0xA2, 4, 0xB2, 5, 0xA3, 6, 0xB3}},
      {"bottom-up planes: their last rows make the top row",
       2,
       2,
       {1, 2, 3, 4},
       {0xA1, 0xA2},
       {0xB1, 0xB2},
       true,
       {3, 0xA2, 4, 0xB2, 1, 0xA1, 2, 0xB1}},
  };
  for (const SmallCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Rounds down, so width 3 has one chroma byte per row and its third luma byte is never used.
    const int32_t chroma_width = c.width / 2;
    // The buffers hold their rows in memory order; bottom-up, the picture's
    // top row is each plane's last.
    const int32_t last = c.height - 1;
    const int32_t sign = c.bottom_up ? -1 : 1;
    // With a negative step the base must be the last row in memory. In the 2x2 case last is 1, so
    // luma starts at byte 2 with step -2: the top row reads 3 and 4, and the next one steps back
    // to 1 and 2.
    const uint8_t* planes[3] = {c.luma.data() + (c.bottom_up ? last * c.width : 0),
                                c.plane1.data() + (c.bottom_up ? last * chroma_width : 0),
                                c.plane2.data() + (c.bottom_up ? last * chroma_width : 0)};
    const int32_t steps[3] = {sign * c.width, sign * chroma_width, sign * chroma_width};
    // No input byte is 0xEE, so a byte still holding it was not written. At width 3 the step is 6
    // and bytes 4 and 5 must keep it.
    std::vector<uint8_t> out(c.expected.size(), 0xEE);
    EXPECT_EQ(
        ConvertYCbCr422ToYUY2Scalar(planes, steps, out.data(), 2 * c.width, c.width, c.height),
        StatusOk);
    EXPECT_EQ(out, c.expected);
    for (int32_t level = 0; level <= HighestRunnableLevel(); ++level) {
      SCOPED_TRACE("level " + std::to_string(level));
      // Without the refill, the bytes left by the previous run would let a cell that writes
      // nothing pass.
      std::fill(out.begin(), out.end(), 0xEE);
      EXPECT_EQ(kRow[level](planes, steps, out.data(), 2 * c.width, c.width, c.height), StatusOk);
      EXPECT_EQ(out, c.expected);
    }
  }
}

// Null arguments are reported ahead of bad sizes, even a null plane with height -1; the BGR24
// tests instead expect StatusBadSize when a plane is null and the width is 0. Width 1 is refused
// because it holds no complete pair, whereas width 3 is accepted.
TEST(YCbCr422ToYUY2, RefusedCallsWriteNothing) {
  enum Missing { kNone, kPlaneArray, kStepArray, kPlane0, kPlane1, kPlane2, kDestination };
  struct StatusCase {
    const char* name;
    Missing missing;
    int32_t width;
    int32_t height;
    ConvertStatus status;
  };
  const StatusCase cases[] = {
      {"plane array null", kPlaneArray, 8, 8, StatusNullPointer},
      {"destination null", kDestination, 8, 8, StatusNullPointer},
      {"plane 0 null", kPlane0, 8, 8, StatusNullPointer},
      {"plane 1 null", kPlane1, 8, 8, StatusNullPointer},
      {"plane 2 null", kPlane2, 8, 8, StatusNullPointer},
      {"step array null", kStepArray, 8, 8, StatusNullPointer},
      {"null destination before the width", kDestination, 0, 8, StatusNullPointer},
      {"null plane before the height", kPlane1, 8, -1, StatusNullPointer},
      {"width 1", kNone, 1, 8, StatusBadSize},
      {"width 0", kNone, 0, 8, StatusBadSize},
      {"width negative", kNone, -4, 8, StatusBadSize},
      {"height 0", kNone, 8, 0, StatusBadSize},
      {"height negative", kNone, 8, -2, StatusBadSize},
  };
  std::vector<uint8_t> luma(64, 1);
  std::vector<uint8_t> chroma(32, 2);
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.name);
    const uint8_t* planes[3] = {c.missing == kPlane0 ? nullptr : luma.data(),
                                c.missing == kPlane1 ? nullptr : chroma.data(),
                                c.missing == kPlane2 ? nullptr : chroma.data() + 16};
    const int32_t steps[3] = {8, 4, 4};
    // Each call gets a fresh buffer, and all 128 bytes are compared, so a partial write before the
    // refusal would show.
    const auto run = [&](PlanarToPackedConversion convert) {
      std::vector<uint8_t> out(128, 0xEE);
      EXPECT_EQ(convert(c.missing == kPlaneArray ? nullptr : planes,
                        c.missing == kStepArray ? nullptr : steps,
                        c.missing == kDestination ? nullptr : out.data(), 16, c.width, c.height),
                c.status);
      EXPECT_EQ(out, std::vector<uint8_t>(128, 0xEE));
    };
    run(ConvertYCbCr422ToYUY2Scalar);
    for (int32_t level = 0; level <= HighestRunnableLevel(); ++level) {
      SCOPED_TRACE("level " + std::to_string(level));
      run(kRow[level]);
    }
  }
}

TEST(YCbCr422ToYUY2, EveryCellMatchesScalarOnRandomPictures) {
  ForRandomPictures(TestSeed() + 21, {1, 2, 3, 5, 8}, ExpectEveryCell);
}

// The path is chosen row by row from the luma and destination starts alone.
TEST(YCbCr422ToYUY2, PathOfEachRow) {
  struct PathCase {
    const char* name;
    Yuy2PlanesLayout layout;
    // A row is aligned when its luma and destination starts are both multiples of 16. With
    // destination step 136 the rows start at 0, 136, 272 and 408; 136 and 408 leave a remainder of
    // 8, so rows 1 and 3 are false. Luma step 24 alternates in the same way, and chroma addresses
    // have no influence.
    bool aligned[4];  // the path of rows 0 to 3
  };
  const PathCase cases[] = {
      {"steps 64 and 128", {64, 4, 128, {64, 32, 32}, 0, {0, 0, 0}}, {true, true, true, true}},
      {"destination step 136",
       {64, 4, 136, {64, 32, 32}, 0, {0, 0, 0}},
       {true, false, true, false}},
      {"chroma at odd addresses and steps",
       {48, 4, 96, {48, 27, 31}, 0, {0, 3, 5}},
       {true, true, true, true}},
      {"luma step 24", {24, 4, 48, {24, 12, 12}, 0, {0, 0, 0}}, {true, false, true, false}},
      {"destination one byte off",
       {32, 4, 64, {32, 16, 16}, 1, {0, 0, 0}},
       {false, false, false, false}},
      {"negative steps of 16s",
       {32, 4, -64, {-32, -16, -16}, 0, {0, 0, 0}},
       {true, true, true, true}},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    const PlanarSide source(c.layout, ChromaRows::kEvery, TestSeed());
    const PackedSide destination(c.layout, ChromaRows::kEvery, TestSeed());
    for (int32_t r = 0; r < 4; ++r) {
      EXPECT_EQ(RowTakesAlignedPath(source.Row(0, r), destination.Row(r)), c.aligned[r])
          << "row " << r;
    }
    // The choice of path must not change the output, so the same layout is also converted and
    // compared.
    ExpectEveryCell(c.layout, TestSeed());
  }
}

TEST(YCbCr422ToYUY2, LargePictures) {
  for (const Yuy2PlanesLayout& layout : LargeLayouts()) ExpectEveryCell(layout, TestSeed());
}

TEST(YCbCr422ToYUY2, NothingOutsideTheRowsIsTouched) {
  ExpectFencedCellsMatchScalar(ChromaRows::kEvery, kConvert);
}

// A row offset of 2 GiB no longer fits in int32_t: with a step of 2^30, row 2 already starts at
// 2^31. Cells must therefore widen the step before multiplying it by the row.
TEST(YCbCr422ToYUY2, LargeStepsPastTwoGiB) {
  ExpectCellsMatchScalarPastTwoGiB(ChromaRows::kEvery, kConvert);
}

}  // namespace
