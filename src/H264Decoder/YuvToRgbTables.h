// The H.264 module's load-time object: it starts the colour conversion library,
// so that its processor level is chosen before any decoder exists, and fills
// six BT.601 lookup tables. The conversions themselves compute in fixed point
// and never read the tables.
#ifndef PARVENIX_H264_DECODER_YUV_TO_RGB_TABLES_H
#define PARVENIX_H264_DECODER_YUV_TO_RGB_TABLES_H

#include <cstdint>

// Factors of BT.601 limited range in 14-bit fixed point, cut toward zero:
// (i - 16) x 1.1643828125, (i - 128) x 1.59602734375, (i - 128) x -0.39176171875,
// (i - 128) x -0.81296875 and (i - 128) x 2.01723046875, each times 16,384.
extern int32_t LumaTable[256];
extern int32_t CrToRedTable[256];
extern int32_t CbToGreenTable[256];
extern int32_t CrToGreenTable[256];
extern int32_t CbToBlueTable[256];
// Byte i: 0 below 320, 255 above 575, i - 320 in between.
extern uint8_t ClipTable[1024];

class YuvToRgbTables {
 public:
  // Fills the six tables, then calls InitColorConvert once (its status is of
  // no use here: a level is always chosen).
  YuvToRgbTables();
  ~YuvToRgbTables();
  YuvToRgbTables(const YuvToRgbTables&) = delete;
  YuvToRgbTables& operator=(const YuvToRgbTables&) = delete;
};

#endif
