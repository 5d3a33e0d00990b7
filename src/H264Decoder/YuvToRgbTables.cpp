#include "H264Decoder/YuvToRgbTables.h"

#include "colour_conversion/ColorConvert.h"
#include "platform/LoadOrder.h"

int32_t LumaTable[256];
int32_t CrToRedTable[256];
int32_t CbToGreenTable[256];
int32_t CrToGreenTable[256];
int32_t CbToBlueTable[256];
uint8_t ClipTable[1024];

namespace {

// The factors as exact decimal fractions over 10^11, so that products that
// land on a whole number stay whole instead of falling one short in floating
// point before the cut.
constexpr int64_t kFactorScale = 100000000000;
constexpr int64_t kLuma = 116438281250;       // 1.1643828125
constexpr int64_t kCrToRed = 159602734375;    // 1.59602734375
constexpr int64_t kCbToGreen = -39176171875;  // -0.39176171875
constexpr int64_t kCrToGreen = -81296875000;  // -0.81296875
constexpr int64_t kCbToBlue = 201723046875;   // 2.01723046875

// offset x factor x 16,384, cut toward zero (integer division does that).
int32_t Fixed14(int32_t offset, int64_t factor) {
  return static_cast<int32_t>(offset * factor * 16384 / kFactorScale);
}

}  // namespace

YuvToRgbTables::YuvToRgbTables() {
  for (int32_t i = 0; i < 256; ++i) {
    LumaTable[i] = Fixed14(i - 16, kLuma);
    CrToRedTable[i] = Fixed14(i - 128, kCrToRed);
    CbToGreenTable[i] = Fixed14(i - 128, kCbToGreen);
    CrToGreenTable[i] = Fixed14(i - 128, kCrToGreen);
    CbToBlueTable[i] = Fixed14(i - 128, kCbToBlue);
  }
  for (int32_t i = 0; i < 1024; ++i)
    ClipTable[i] = static_cast<uint8_t>(i < 320 ? 0 : (i > 575 ? 255 : i - 320));
  InitColorConvert();
}

// Nothing to release; the tables and the level stay valid until unload.
YuvToRgbTables::~YuvToRgbTables() {}

// After the foundation library's static objects, right before the fast copy
// chooses its kernels.
static YuvToRgbTables yuv_to_rgb_tables PX_LOAD_OBJECT(PX_LOAD_ORDER_H264_MODULE);
