// The fixed-point forms of packed YUY2 to BGRA32 and to BGR24 over every
// (Y, Cb, Cr) triple: their known values, how they relate, and the table's
// cells at every level this processor runs against the form each computes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "colour_conversion/ConversionTable.h"
#include "colour_conversion/PlaneHarness.h"
#include "colour_conversion/YCbCr420ToBGR24Scalar.h"
#include "colour_conversion/YUY2ToBGRA32Scalar.h"
#include "colour_conversion/YUY2ToRGB.h"

namespace {

std::string Triple(int y, int cb, int cr) {
  return "(Y, Cb, Cr) = (" + std::to_string(y) + ", " + std::to_string(cb) + ", " +
         std::to_string(cr) + ")";
}

std::string Bytes(const uint8_t* b, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += (i ? ", " : "") + std::to_string(b[i]);
  return s;
}

TEST(YUY2ToRGBForms, KnownValues) {
  struct Case {
    int y, cb, cr;
    uint8_t bgra32_vector[3], form13[3], scalar[3];
  };
  const Case cases[] = {
      {16, 128, 128, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},                     // black
      {128, 128, 128, {130, 130, 130}, {130, 130, 130}, {130, 130, 130}},  //
      {235, 128, 128, {254, 254, 254}, {255, 255, 255}, {254, 254, 254}},  // white
      {81, 90, 240, {0, 0, 254}, {0, 0, 254}, {0, 0, 254}},                // red
      {145, 54, 34, {0, 255, 0}, {1, 255, 0}, {0, 255, 0}},                // green
      {41, 240, 110, {254, 0, 0}, {255, 0, 0}, {255, 0, 0}},               // blue
      {0, 0, 0, {0, 135, 0}, {0, 136, 0}, {0, 135, 0}},
      {255, 255, 255, {255, 125, 255}, {255, 125, 255}, {255, 125, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Triple(c.y, c.cb, c.cr));
    uint8_t got[4];
    YCbCrToBGRA32VectorForm(c.y, c.cb, c.cr, 0x42, got);
    EXPECT_EQ(0, std::memcmp(got, c.bgra32_vector, 3)) << "BGRA32 vector " << Bytes(got, 3);
    EXPECT_EQ(0x42, got[3]);
    YCbCrToBGR13(c.y, c.cb, c.cr, got);
    EXPECT_EQ(0, std::memcmp(got, c.form13, 3)) << "13-bit " << Bytes(got, 3);
    YCbCrToBGRScalarForm(c.y, c.cb, c.cr, got);
    EXPECT_EQ(0, std::memcmp(got, c.scalar, 3)) << "scalar " << Bytes(got, 3);
  }
}

// BGRA32: the vector form gives B and R as the scalar value or one less, G
// as the scalar value or one either side, one more far more often.
// BGR24: the 13-bit form gives the scalar value or one more, never less, and
// agrees with it for about 77 %, 68 % and 73 % of the triples in B, G, R.
TEST(YUY2ToRGBForms, RelationsOverAllTriples) {
  int64_t broken = 0;
  std::string first_broken;
  int64_t green_above = 0, green_below = 0;
  int64_t agree13[3] = {0, 0, 0};
  for (int y = 0; y < 256; ++y) {
    for (int cb = 0; cb < 256; ++cb) {
      for (int cr = 0; cr < 256; ++cr) {
        uint8_t vector[4], form13[3], scalar[3];
        YCbCrToBGRA32VectorForm(y, cb, cr, 0, vector);
        YCbCrToBGR13(y, cb, cr, form13);
        YCbCrToBGRScalarForm(y, cb, cr, scalar);
        for (int c = 0; c < 3; ++c) {
          const int below = scalar[c] - vector[c];  // BGRA32 vector form under the scalar
          const int above = form13[c] - scalar[c];  // 13-bit form over the scalar
          const bool vector_ok = c == 1 ? (below >= -1 && below <= 1) : (below == 0 || below == 1);
          if (!vector_ok || above < 0 || above > 1) {
            if (broken++ == 0)
              first_broken = Triple(y, cb, cr) + " component " + std::to_string(c) + ": vector " +
                             std::to_string(vector[c]) + ", 13-bit " + std::to_string(form13[c]) +
                             ", scalar " + std::to_string(scalar[c]);
          }
          if (c == 1) {
            green_above += below == -1;
            green_below += below == 1;
          }
          agree13[c] += above == 0;
        }
      }
    }
  }
  EXPECT_EQ(0, broken) << "first: " << first_broken;
  EXPECT_GT(green_below, 0);
  EXPECT_GT(green_above, 4 * green_below);
  const double percent[3] = {77, 68, 73};
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(percent[c], 100.0 * static_cast<double>(agree13[c]) / (1 << 24), 1.0)
        << "component " << c;
}

// Every cell, on rows of 256 pixels that hold every Y with one (Cb, Cr),
// over all 65536 of those, gives exactly the form it computes: all pixels
// vector form for BGRA32 (256 is a multiple of 8), all 13-bit for BGR24.
TEST(YUY2ToRGBForms, CellsMatchTheirFormOverAllTriples) {
  constexpr int kWidth = 256;
  uint8_t source[2 * kWidth];
  uint8_t expected32[4 * kWidth], expected24[3 * kWidth];
  uint8_t got[4 * kWidth];
  const int32_t levels = HighestRunnableLevel() + 1;
  std::vector<int64_t> mismatches32(levels, 0), mismatches24(levels, 0);
  std::vector<std::string> first32(levels), first24(levels);
  for (int cb = 0; cb < 256; ++cb) {
    for (int cr = 0; cr < 256; ++cr) {
      for (int x = 0; x < kWidth; ++x) {
        source[2 * x] = static_cast<uint8_t>(x);
        source[2 * x + 1] = static_cast<uint8_t>(x % 2 == 0 ? cb : cr);
        YCbCrToBGRA32VectorForm(x, cb, cr, 0x99, &expected32[4 * x]);
        YCbCrToBGR13(x, cb, cr, &expected24[3 * x]);
      }
      for (int32_t level = 0; level < levels; ++level) {
        std::memset(got, (cb + cr) & 1 ? 0x00 : 0xFF, sizeof got);
        ColorConversionTable.yuy2_to_bgra32[level](source, 0, got, 0, kWidth, 1, 0x99);
        if (std::memcmp(got, expected32, sizeof expected32) != 0 && mismatches32[level]++ == 0)
          first32[level] = "Cb " + std::to_string(cb) + ", Cr " + std::to_string(cr);
        ColorConversionTable.yuy2_to_bgr24[level](source, 0, got, 0, kWidth, 1);
        if (std::memcmp(got, expected24, sizeof expected24) != 0 && mismatches24[level]++ == 0)
          first24[level] = "Cb " + std::to_string(cb) + ", Cr " + std::to_string(cr);
      }
    }
  }
  for (int32_t level = 0; level < levels; ++level) {
    EXPECT_EQ(0, mismatches32[level]) << "BGRA32 level " << level << ": first " << first32[level];
    EXPECT_EQ(0, mismatches24[level]) << "BGR24 level " << level << ": first " << first24[level];
  }
}

}  // namespace
