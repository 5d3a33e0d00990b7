// The three fixed-point forms of 4:2:0 to BGR24 over every (Y, Cb, Cr)
// triple: how they relate, their known values, and the row-pair kernels'
// bytes against the form each one computes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "YCbCr420ToBGR24TestKernels.h"
#include "colour_conversion/YCbCr420ToBGR24Scalar.h"

namespace {

std::string Triple(int y, int cb, int cr) {
  return "(Y, Cb, Cr) = (" + std::to_string(y) + ", " + std::to_string(cb) + ", " +
         std::to_string(cr) + ")";
}

TEST(YCbCr420ToBGR24Forms, KnownValues) {
  struct Case {
    int y, cb, cr;
    uint8_t form13[3], form12[3], form16[3];
  };
  const Case cases[] = {
      {16, 128, 128, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},                  // black
      {128, 128, 128, {130, 130, 130}, {130, 130, 130}, {130, 130, 130}},
      {235, 128, 128, {255, 255, 255}, {254, 254, 254}, {255, 255, 255}},  // white
      {81, 90, 240, {0, 0, 254}, {0, 0, 254}, {0, 0, 254}},              // red
      {145, 54, 34, {1, 255, 0}, {0, 255, 0}, {1, 255, 0}},              // green
      {41, 240, 110, {255, 0, 0}, {254, 0, 0}, {255, 0, 0}},             // blue
      {0, 0, 0, {0, 136, 0}, {0, 135, 0}, {0, 136, 0}},
      {255, 255, 255, {255, 125, 255}, {255, 125, 255}, {255, 125, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Triple(c.y, c.cb, c.cr));
    uint8_t got[3];
    YCbCrToBGR13(c.y, c.cb, c.cr, got);
    EXPECT_EQ(0, std::memcmp(got, c.form13, 3)) << "13-bit " << +got[0] << ", " << +got[1]
                                                << ", " << +got[2];
    YCbCrToBGR12(c.y, c.cb, c.cr, got);
    EXPECT_EQ(0, std::memcmp(got, c.form12, 3)) << "12-bit " << +got[0] << ", " << +got[1]
                                                << ", " << +got[2];
    YCbCrToBGR16(c.y, c.cb, c.cr, got);
    EXPECT_EQ(0, std::memcmp(got, c.form16, 3)) << "16-bit " << +got[0] << ", " << +got[1]
                                                << ", " << +got[2];
  }
}

// Each vector form is the 16-bit form or one less; the 13-bit form is the
// 12-bit form or one more; the 13-bit form falls short of the 16-bit form
// far less often than the 12-bit form does.
TEST(YCbCr420ToBGR24Forms, RelationsOverAllTriples) {
  int64_t broken = 0;
  std::string first_broken;
  int64_t below13 = 0;
  int64_t below12 = 0;
  for (int y = 0; y < 256; ++y) {
    for (int cb = 0; cb < 256; ++cb) {
      for (int cr = 0; cr < 256; ++cr) {
        uint8_t f13[3], f12[3], f16[3];
        YCbCrToBGR13(y, cb, cr, f13);
        YCbCrToBGR12(y, cb, cr, f12);
        YCbCrToBGR16(y, cb, cr, f16);
        for (int c = 0; c < 3; ++c) {
          const int d13 = f16[c] - f13[c];
          const int d12 = f16[c] - f12[c];
          const int d1312 = f13[c] - f12[c];
          if (d13 < 0 || d13 > 1 || d12 < 0 || d12 > 1 || d1312 < 0 || d1312 > 1) {
            if (broken++ == 0)
              first_broken = Triple(y, cb, cr) + " component " + std::to_string(c) + ": 13-bit " +
                             std::to_string(f13[c]) + ", 12-bit " + std::to_string(f12[c]) +
                             ", 16-bit " + std::to_string(f16[c]);
          }
          below13 += d13 == 1;
          below12 += d12 == 1;
        }
      }
    }
  }
  EXPECT_EQ(0, broken) << "first: " << first_broken;
  EXPECT_GT(below13, 0);
  EXPECT_GT(below12, 2 * below13);
}

// Every kernel, on row pairs that together hold every triple, gives exactly
// its form's bytes. A row pair of 68 pairs takes eight steps of eight pairs
// and one of four; no tail, so every byte comes from the vector form.
TEST(YCbCr420ToBGR24Forms, KernelsMatchTheirFormOverAllTriples) {
  constexpr int kPairs = 68;
  constexpr int kPixels = 2 * kPairs;
  constexpr int kRowBytes = 3 * kPixels;
  constexpr int kStep = (kRowBytes + 15) / 16 * 16;  // the aligned kernels need it
  alignas(16) uint8_t y0[kPixels], y1[kPixels], cb[kPairs], cr[kPairs];
  alignas(16) uint8_t expected13[2][kStep], expected12[2][kStep];
  alignas(16) uint8_t got[2][kStep];
  // Row 0 holds Y 0..127, row 1 Y 128..255; the last step repeats 0..7, 128..135.
  for (int x = 0; x < kPixels; ++x) {
    y0[x] = static_cast<uint8_t>(x % 128);
    y1[x] = static_cast<uint8_t>(128 + x % 128);
  }
  const std::vector<KernelCase> kernels = RunnableKernels();
  for (const KernelCase& k : kernels) std::printf("checking %s\n", k.name);
  std::fflush(stdout);
  std::vector<int64_t> mismatches(kernels.size(), 0);
  std::vector<std::string> first(kernels.size());

  for (int u = 0; u < 256; ++u) {
    for (int v = 0; v < 256; ++v) {
      std::memset(cb, u, sizeof cb);
      std::memset(cr, v, sizeof cr);
      for (int x = 0; x < kPixels; ++x) {
        YCbCrToBGR13(y0[x], u, v, &expected13[0][3 * x]);
        YCbCrToBGR13(y1[x], u, v, &expected13[1][3 * x]);
        YCbCrToBGR12(y0[x], u, v, &expected12[0][3 * x]);
        YCbCrToBGR12(y1[x], u, v, &expected12[1][3 * x]);
      }
      for (size_t i = 0; i < kernels.size(); ++i) {
        std::memset(got, (u + v) & 1 ? 0x00 : 0xFF, sizeof got);  // bytes left unwritten show
        kernels[i].kernel(y0, y1, cb, cr, got[0], got[1], kPairs);
        const auto& expected = kernels[i].twelve_bit ? expected12 : expected13;
        if ((std::memcmp(got[0], expected[0], kRowBytes) != 0 ||
             std::memcmp(got[1], expected[1], kRowBytes) != 0) &&
            mismatches[i]++ == 0) {
          for (int row = 0; row < 2 && first[i].empty(); ++row)
            for (int x = 0; x < kRowBytes; ++x)
              if (got[row][x] != expected[row][x]) {
                const uint8_t* ys = row == 0 ? y0 : y1;
                first[i] = Triple(ys[x / 3], u, v) + " byte " + std::to_string(x % 3) +
                           ": got " + std::to_string(got[row][x]) + ", expected " +
                           std::to_string(expected[row][x]);
                break;
              }
        }
      }
    }
  }
  for (size_t i = 0; i < kernels.size(); ++i)
    EXPECT_EQ(0, mismatches[i]) << kernels[i].name << ": first " << first[i];
}

}  // namespace
