// Packed YUY2 to BGRA32, row F of the conversion table: every cell this
// processor runs against the scalar rule on random pictures with guard bytes,
// on rows fenced by inaccessible pages and on rows gigabytes apart; the
// statuses; which form makes each pixel; the odd last pixel's chroma.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "colour_conversion/ColorConvert.h"
#include "colour_conversion/ConversionTable.h"
#include "colour_conversion/PackedRowHarness.h"
#include "colour_conversion/YUY2ToBGRA32Scalar.h"
#include "colour_conversion/YUY2ToRGB.h"

namespace {

PackedRow RowF(uint8_t alpha) {
  return PackedRow{
      [alpha](int32_t level) -> PackedConversion {
        const PackedToPackedAlphaConversion cell = ColorConversionTable.yuy2_to_bgra32[level];
        return [cell, alpha](const uint8_t* s, int32_t ss, uint8_t* d, int32_t ds, int32_t w,
                             int32_t h) { return cell(s, ss, d, ds, w, h, alpha); };
      },
      [alpha](const uint8_t* s, int32_t ss, uint8_t* d, int32_t ds, int32_t w, int32_t h) {
        return ConvertYUY2ToBGRA32Scalar(s, ss, d, ds, w, h, alpha);
      },
      4};
}

TEST(YUY2ToBGRA32, EveryCellMatchesTheScalarRule) {
  ExpectTheExpectedLevel();
  ExpectCellsMatchScalarOnSmallPictures(RowF(0x5A), TestSeed() + 70);
  ExpectCellsMatchScalarOnSmallPictures(RowF(0), TestSeed() + 71);
  ExpectCellsMatchScalarOnSmallPictures(RowF(255), TestSeed() + 72);
}

TEST(YUY2ToBGRA32, EveryCellMatchesTheScalarRuleOnLargePictures) {
  ExpectCellsMatchScalarOnLargePictures(RowF(0xC3), TestSeed() + 73);
}

TEST(YUY2ToBGRA32, RowsNeedNoSpareBytes) { ExpectRowsFitTheirBytes(RowF(7), TestSeed() + 74); }

TEST(YUY2ToBGRA32, FarRowsTakeTheirOffsetsAtPointerWidth) {
  ExpectFarRowsConverted(RowF(200), TestSeed() + 75);
}

TEST(YUY2ToBGRA32, NegativeStepsTurnThePicture) {
  ExpectNegativeStepsTurnThePicture(RowF(1), TestSeed() + 76);
}

TEST(YUY2ToBGRA32, RefusedCallsWriteNothing) { ExpectRefusedCallsWriteNothing(RowF(9)); }

std::vector<PackedConversion> EveryConversion(uint8_t alpha) {
  std::vector<PackedConversion> all = {RowF(alpha).scalar};
  for (int32_t level = 0; level <= HighestRunnableLevel(); ++level)
    all.push_back(RowF(alpha).cell(level));
  return all;
}

std::string Name(size_t conversion) {
  return conversion == 0 ? std::string("scalar rule") : "level " + std::to_string(conversion - 1);
}

// Blue (41, 240, 110) is 254, 0, 0 in the vector form and 255, 0, 0 in the
// scalar form, so it shows which form made each pixel: the vector form all
// but the last width % 8, the odd last pixel included in those; the alpha
// byte everywhere.
TEST(YUY2ToBGRA32, EachPixelComesFromItsForm) {
  const int32_t widths[] = {2, 3, 7, 8, 9, 15, 16, 17, 23, 24, 25, 31, 32, 47};
  const std::vector<PackedConversion> conversions = EveryConversion(0x81);
  for (int32_t width : widths) {
    std::vector<uint8_t> source(2 * static_cast<size_t>(width));
    for (int32_t x = 0; x < width; ++x) {
      source[2 * x] = 41;
      source[2 * x + 1] = x % 2 == 0 ? 240 : 110;
    }
    for (size_t c = 0; c < conversions.size(); ++c) {
      SCOPED_TRACE(Name(c) + ", width " + std::to_string(width));
      std::vector<uint8_t> out(4 * static_cast<size_t>(width), 0x33);
      ASSERT_EQ(StatusOk,
                conversions[c](source.data(), 2 * width, out.data(), 4 * width, width, 1));
      for (int32_t x = 0; x < width; ++x) {
        const uint8_t expected[4] = {static_cast<uint8_t>(x < width - width % 8 ? 254 : 255), 0, 0,
                                     0x81};
        EXPECT_EQ(0, std::memcmp(&out[4 * x], expected, 4))
            << "pixel " << x << ": " << +out[4 * x] << " " << +out[4 * x + 1] << " "
            << +out[4 * x + 2] << " " << +out[4 * x + 3];
      }
    }
  }
}

// Width 3: the pair and the third pixel in the scalar form; the third pixel
// has Y in byte 4, Cb in byte 5 and the Cr of byte 3. Red with its own Cb
// stays red; a changed byte 3 changes the third pixel.
TEST(YUY2ToBGRA32, OddLastPixelTakesTheCrBeforeIt) {
  struct Case {
    uint8_t source[6];
    uint8_t bgr[3][3];
  };
  const Case cases[] = {
      {{81, 90, 81, 240, 81, 90}, {{0, 0, 254}, {0, 0, 254}, {0, 0, 254}}},
      {{145, 54, 145, 34, 41, 240}, {{0, 255, 0}, {0, 255, 0}, {0, 0, 0}}},
  };
  for (const Case& k : cases) {
    uint8_t third[3];
    YCbCrToBGRScalarForm(k.source[4], k.source[5], k.source[3], third);
    const std::vector<PackedConversion> conversions = EveryConversion(0xEE);
    for (size_t c = 0; c < conversions.size(); ++c) {
      SCOPED_TRACE(Name(c));
      uint8_t out[12];
      ASSERT_EQ(StatusOk, conversions[c](k.source, 6, out, 12, 3, 1));
      for (int x = 0; x < 2; ++x) EXPECT_EQ(0, std::memcmp(&out[4 * x], k.bgr[x], 3)) << x;
      EXPECT_EQ(0, std::memcmp(&out[8], third, 3));
      if (k.source[4] == 81) {
        EXPECT_EQ(0, std::memcmp(&out[8], k.bgr[2], 3));
      }
      EXPECT_EQ(0xEE, out[3]);
      EXPECT_EQ(0xEE, out[7]);
      EXPECT_EQ(0xEE, out[11]);
    }
  }
}

}  // namespace
