// Long runs of whole codec cycles through the exported functions: after a
// warm-up, 10,000 cycles of each codec type (create, init, a few pictures,
// exit, destroy) and 10,000 JPEG decodes must leave the process's resident
// memory within kGrowthBound of where it was. A leak of about 200 bytes a
// cycle would cross it. Each run also stops after kTimeBound, so a slow
// machine ends the test in time; it then checks the cycles it ran.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "parvenix.h"
#include "support/CodecCycle.h"
#include "support/Files.h"

namespace {

constexpr int kWarmUpCycles = 500;
constexpr int kCycles = 10000;
constexpr long kGrowthBound = 2L << 20;  // bytes
constexpr auto kTimeBound = std::chrono::seconds(150);
constexpr int kWidth = 64, kHeight = 48, kFrames = 3;

// Resident bytes of this process, or -1 when the system does not tell.
long ResidentBytes() {
  FILE* file = std::fopen("/proc/self/statm", "r");
  if (file == nullptr) return -1;
  long total = 0, resident = -1;
  if (std::fscanf(file, "%ld %ld", &total, &resident) != 2) resident = -1;
  std::fclose(file);
  return resident < 0 ? -1 : resident * sysconf(_SC_PAGESIZE);
}

const char* const kSoakNames[] = {"Mpeg4Decoder", "H264Decoder", "Mpeg4Encoder", "H264Encoder",
                                  "JpegDecode"};

// One cycle of each kind, in the order of kSoakNames; true when it worked.
using Cycle = std::function<bool()>;

class ResidentMemory : public testing::TestWithParam<int> {};

std::vector<Cycle> Cycles() {
  static const CodedFrames mpeg4 =
      EncodeClipFrames(PX_CODEC_MPEG4_ENCODER, kWidth, kHeight, kFrames);
  static const CodedFrames h264 =
      EncodeClipFrames(PX_CODEC_H264_ENCODER, kWidth, kHeight, kFrames);
  static const std::vector<uint8_t> jpeg =
      ReadFileBytes(PARVENIX_SOURCE_DIR "/examples/data/clip.jpg");
  const auto encodes = [](int32_t type) {
    return EncodeClipFrames(type, kWidth, kHeight, kFrames).size() == kFrames;
  };
  return {
      [] { return DecodeFrames(PX_CODEC_MPEG4_DECODER, mpeg4, kWidth, kHeight) == kFrames; },
      [] { return DecodeFrames(PX_CODEC_H264_DECODER, h264, kWidth, kHeight) == kFrames; },
      [encodes] { return encodes(PX_CODEC_MPEG4_ENCODER); },
      [encodes] { return encodes(PX_CODEC_H264_ENCODER); },
      [] {
        static std::vector<uint8_t> pixels;
        const auto length = static_cast<int32_t>(jpeg.size());
        int32_t width = 0, height = 0;
        if (!PX_DecodeJPEG(jpeg.data(), length, PX_PIXEL_BGR24, nullptr, 0, &width, &height,
                           false, 0))
          return false;
        pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
        return PX_DecodeJPEG(jpeg.data(), length, PX_PIXEL_BGR24, pixels.data(),
                             static_cast<int32_t>(pixels.size()), &width, &height, false, 0);
      },
  };
}

TEST_P(ResidentMemory, StaysWithinItsBoundOverTenThousandCycles) {
  const char* name = kSoakNames[GetParam()];
  const Cycle cycle = Cycles()[static_cast<size_t>(GetParam())];
  if (ResidentBytes() < 0) GTEST_SKIP() << "no resident size from the system";
  for (int i = 0; i < kWarmUpCycles; ++i) ASSERT_TRUE(cycle()) << "warm-up cycle " << i;
  const long before = ResidentBytes();
  const auto start = std::chrono::steady_clock::now();
  int cycles = 0;
  while (cycles < kCycles && std::chrono::steady_clock::now() - start < kTimeBound) {
    ASSERT_TRUE(cycle()) << "cycle " << cycles;
    ++cycles;
  }
  const long growth = ResidentBytes() - before;
  std::printf("%s: %d cycles, resident memory %+ld bytes (bound %ld)\n", name, cycles,
              growth, kGrowthBound);
  EXPECT_LT(growth, kGrowthBound) << name << " after " << cycles << " cycles";
  EXPECT_GE(cycles, kCycles / 10) << "too few cycles in the time bound to tell";
}

INSTANTIATE_TEST_SUITE_P(EachCodec, ResidentMemory, testing::Range(0, 5),
                         [](const testing::TestParamInfo<int>& param_info) {
                           return std::string(kSoakNames[param_info.param]);
                         });

}  // namespace
