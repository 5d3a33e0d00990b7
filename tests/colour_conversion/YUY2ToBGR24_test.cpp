// Packed YUY2 to BGR24, row G of the conversion table: every cell this
// processor runs against the scalar rule on random pictures with guard bytes,
// on rows fenced by inaccessible pages and on rows gigabytes apart; the
// statuses; the worked rows; which form makes each pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "colour_conversion/ColorConvert.h"
#include "colour_conversion/ConversionTable.h"
#include "colour_conversion/PackedRowHarness.h"
#include "colour_conversion/YUY2ToBGR24Scalar.h"

namespace {

PackedRow RowG() {
  return PackedRow{
      [](int32_t level) -> PackedConversion { return ColorConversionTable.yuy2_to_bgr24[level]; },
      ConvertYUY2ToBGR24Scalar, 3};
}

TEST(YUY2ToBGR24, EveryCellMatchesTheScalarRule) {
  ExpectTheExpectedLevel();
  ExpectCellsMatchScalarOnSmallPictures(RowG(), TestSeed() + 80);
}

TEST(YUY2ToBGR24, EveryCellMatchesTheScalarRuleOnLargePictures) {
  ExpectCellsMatchScalarOnLargePictures(RowG(), TestSeed() + 81);
}

TEST(YUY2ToBGR24, RowsNeedNoSpareBytes) { ExpectRowsFitTheirBytes(RowG(), TestSeed() + 82); }

TEST(YUY2ToBGR24, FarRowsTakeTheirOffsetsAtPointerWidth) {
  ExpectFarRowsConverted(RowG(), TestSeed() + 83);
}

TEST(YUY2ToBGR24, NegativeStepsTurnThePicture) {
  ExpectNegativeStepsTurnThePicture(RowG(), TestSeed() + 84);
}

TEST(YUY2ToBGR24, RefusedCallsWriteNothing) { ExpectRefusedCallsWriteNothing(RowG()); }

std::vector<PackedConversion> EveryConversion() {
  std::vector<PackedConversion> all = {ConvertYUY2ToBGR24Scalar};
  for (int32_t level = 0; level <= HighestRunnableLevel(); ++level)
    all.push_back(RowG().cell(level));
  return all;
}

std::string Name(size_t conversion) {
  return conversion == 0 ? std::string("scalar rule") : "level " + std::to_string(conversion - 1);
}

// The two worked rows of width 3: red borrows its Cr and stays red; white is
// 255 from the 13-bit form and 254 from the scalar form of the last pixel.
TEST(YUY2ToBGR24, WorkedRows) {
  struct Case {
    std::vector<uint8_t> source;
    std::vector<uint8_t> bgr;
  };
  const Case cases[] = {
      {{81, 90, 81, 240, 81, 90}, {0, 0, 254, 0, 0, 254, 0, 0, 254}},
      {{235, 128, 235, 128, 235, 128}, {255, 255, 255, 255, 255, 255, 254, 254, 254}},
  };
  const std::vector<PackedConversion> conversions = EveryConversion();
  for (size_t c = 0; c < conversions.size(); ++c) {
    for (const Case& k : cases) {
      SCOPED_TRACE(Name(c));
      std::vector<uint8_t> out(9, 0x77);
      ASSERT_EQ(StatusOk, conversions[c](k.source.data(), 6, out.data(), 9, 3, 1));
      EXPECT_EQ(k.bgr, out);
    }
  }
}

// White (235, 128, 128) shows the form of each pixel: every pixel of a
// complete pair 255 (13-bit form: blocks of 16 and 8 and the single pairs
// alike), an odd last pixel 254 (scalar form).
TEST(YUY2ToBGR24, EachPixelComesFromItsForm) {
  const int32_t widths[] = {2, 3, 6, 7, 8, 9, 16, 17, 24, 25, 30, 31, 33};
  const std::vector<PackedConversion> conversions = EveryConversion();
  for (int32_t width : widths) {
    std::vector<uint8_t> source(2 * static_cast<size_t>(width));
    for (int32_t x = 0; x < width; ++x) {
      source[2 * x] = 235;
      source[2 * x + 1] = 128;
    }
    for (size_t c = 0; c < conversions.size(); ++c) {
      SCOPED_TRACE(Name(c) + ", width " + std::to_string(width));
      std::vector<uint8_t> out(3 * static_cast<size_t>(width), 0);
      ASSERT_EQ(StatusOk,
                conversions[c](source.data(), 2 * width, out.data(), 3 * width, width, 1));
      for (int32_t i = 0; i < 3 * width; ++i) {
        const bool odd_last = width % 2 != 0 && i / 3 == width - 1;
        ASSERT_EQ(odd_last ? 254 : 255, out[i]) << "byte " << i;
      }
    }
  }
}

}  // namespace
