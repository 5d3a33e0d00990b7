// The H.264 module's process-wide parts: the load-time object (its tables and
// the colour conversion's start) and libavcodec's one-time registration.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "H264Decoder/AvcodecRegistration.h"
#include "H264Decoder/YuvToRgbTables.h"
#include "colour_conversion/ColorConvert.h"
#include "parvenix.h"

namespace {

struct TableEntry {
  const int32_t* table;
  const char* name;
  int index;
  int32_t value;
};

// Values of offset x factor x 16,384 cut toward zero; the exact products
// (Luma 141, CbToBlue 3 and 253, CrToGreen 28) stay whole, where a floating
// point product may fall just below and be cut one short.
const TableEntry kTableEntries[] = {
    {LumaTable, "Luma", 0, -305235},          {LumaTable, "Luma", 16, 0},
    {LumaTable, "Luma", 17, 19077},           {LumaTable, "Luma", 141, 2384656},
    {LumaTable, "Luma", 255, 4559462},        {CrToRedTable, "CrToRed", 0, -3347111},
    {CrToRedTable, "CrToRed", 127, -26149},   {CrToRedTable, "CrToRed", 128, 0},
    {CrToRedTable, "CrToRed", 253, 3268664},  {CrToRedTable, "CrToRed", 255, 3320962},
    {CbToGreenTable, "CbToGreen", 0, 821583}, {CbToGreenTable, "CbToGreen", 129, -6418},
    {CbToGreenTable, "CbToGreen", 255, -815165}, {CrToGreenTable, "CrToGreen", 0, 1704919},
    {CrToGreenTable, "CrToGreen", 28, 1331968}, {CrToGreenTable, "CrToGreen", 255, -1691599},
    {CbToBlueTable, "CbToBlue", 0, -4230438}, {CbToBlueTable, "CbToBlue", 3, -4131288},
    {CbToBlueTable, "CbToBlue", 127, -33050}, {CbToBlueTable, "CbToBlue", 253, 4131288},
    {CbToBlueTable, "CbToBlue", 255, 4197388},
};

TEST(YuvToRgbTables, FilledAtLoadWithFactorsCutTowardZero) {
  for (const TableEntry& e : kTableEntries)
    EXPECT_EQ(e.table[e.index], e.value) << e.name << "[" << e.index << "]";
  // The chroma tables are odd around 128 (the cut is toward zero), and each
  // table runs one way.
  for (int i = 1; i < 256; ++i) {
    EXPECT_EQ(CrToRedTable[i], -CrToRedTable[256 - i]) << i;
    EXPECT_EQ(CbToBlueTable[i], -CbToBlueTable[256 - i]) << i;
    EXPECT_LT(LumaTable[i - 1], LumaTable[i]) << i;
    EXPECT_GT(CbToGreenTable[i - 1], CbToGreenTable[i]) << i;
  }
}

TEST(YuvToRgbTables, ClipTableClampsAroundOffset320) {
  for (int i = 0; i < 1024; ++i) {
    const int expected = i < 320 ? 0 : (i > 575 ? 255 : i - 320);
    ASSERT_EQ(ClipTable[i], expected) << "byte " << i;
  }
}

// The level in force when main starts is already the chosen one: choosing
// again changes nothing.
TEST(YuvToRgbTables, ColourConversionLevelChosenAtLoad) {
  const int32_t at_load = CpuDispatchLevel;
  EXPECT_GE(at_load, 0);
  EXPECT_LE(at_load, 5);
  InitColorConvert();
  EXPECT_EQ(CpuDispatchLevel, at_load);
}

TEST(AvcodecRegistration, RunsOnceAtTheFirstCreation) {
  void* first = PX_CreateObject(PX_CODEC_H264_DECODER, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(AvcodecRegistered());
  EXPECT_EQ(AvcodecRegistrationCount(), 1);
  void* second = PX_CreateObject(PX_CODEC_H264_DECODER, 0);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(AvcodecRegistrationCount(), 1);
  PX_DestroyObject(second, PX_CODEC_H264_DECODER);
  PX_DestroyObject(first, PX_CODEC_H264_DECODER);
}

// Two threads create the process's first decoders at the same moment; both
// open, and the registration ran exactly once. A fresh process (the child
// starts the test program anew) is the only place with no decoder yet.
int CreateFirstDecodersOnTwoThreads() {
  if (AvcodecRegistered() || AvcodecRegistrationCount() != 0) return 2;
  std::atomic<int> waiting{2};
  std::atomic<int> opened{0};
  auto create = [&] {
    waiting.fetch_sub(1);
    while (waiting.load() > 0) {
    }
    void* decoder = PX_CreateObject(PX_CODEC_H264_DECODER, 0);
    if (decoder == nullptr) return;
    if (AvcodecRegistered() &&
        PX_Decoder_InitDecoder(decoder, PX_CODEC_H264_DECODER, 64, 48, PX_PIXEL_I420))
      opened.fetch_add(1);
    PX_Decoder_ExitDecoder(decoder, PX_CODEC_H264_DECODER);
    PX_DestroyObject(decoder, PX_CODEC_H264_DECODER);
  };
  std::thread a(create), b(create);
  a.join();
  b.join();
  return opened.load() == 2 && AvcodecRegistrationCount() == 1 ? 0 : 3;
}

TEST(AvcodecRegistration, SafeWhenTwoThreadsCreateTheFirstDecoders) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(CreateFirstDecodersOnTwoThreads()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
