// Planar 4:2:0 to YUY2 through ConvertYCbCr420ToYUY2 at every level this
// processor runs, against libyuv's I420ToYUY2 (plain C, its SSE2 path, and
// its best path) and libswscale's unscaled yuv420p to yuyv422, with memcpy of
// as many bytes as the conversion moves as the memory-bandwidth floor.
//
// Each iteration runs every path once, in turns, so that all see the same
// machine load; the time of each path's fastest tenth of
// runs is reported, and main prints the ratios. The planes are 64-byte aligned with
// packed rows, as a decoder hands them over, so the large pictures take the
// streaming kernel; "L5 cached" moves the destination 8 bytes off alignment
// to show the cached kernel on the same picture.
#include <benchmark/benchmark.h>
#include <libyuv.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
extern "C" {
#include <libswscale/swscale.h>
}

#include "ConversionBench.h"
#include "clip.h"
#include "colour_conversion/ColorConvert.h"

namespace {

// Seconds per path and size, for the table at the end.
PathSeconds& Results() {
  static PathSeconds results;
  return results;
}

void BM_YCbCr420ToYUY2(benchmark::State& state) {
  const BenchSize size = kBenchSizes[state.range(0)];
  const int w = size.width;
  const int h = size.height;
  const size_t luma_bytes = static_cast<size_t>(w) * h;
  Block source(luma_bytes * 3 / 2);
  px_clip_frame_i420(source.data(), w, h, 7);
  uint8_t* y = source.data();
  uint8_t* cb = y + luma_bytes;
  uint8_t* cr = cb + luma_bytes / 4;
  // A memcpy of this many bytes reads and writes as much as the conversion.
  const size_t moved = luma_bytes * 7 / 4;
  Block copy_source(moved);

  // The decoder's plane order: Y, Cr, Cb, giving Y0 Cb Y1 Cr.
  const uint8_t* planes[3] = {y, cr, cb};
  const int32_t steps[3] = {w, w / 2, w / 2};
  const int highest = HighestLevel();
  const int32_t saved_level = CpuDispatchLevel;

  SwsContext* sws = sws_getContext(w, h, AV_PIX_FMT_YUV420P, w, h, AV_PIX_FMT_YUYV422, SWS_POINT,
                                   nullptr, nullptr, nullptr);
  const uint8_t* sws_planes[3] = {y, cb, cr};
  const int sws_steps[3] = {w, w / 2, w / 2};

  std::vector<TimedPath> runs;
  for (int level = 0; level <= highest; ++level) {
    runs.push_back({"L" + std::to_string(level), [&, level](uint8_t* out) {
                      CpuDispatchLevel = level;
                      ConvertYCbCr420ToYUY2(planes, steps, out, 2 * w, w, h);
                    }});
  }
  runs.push_back({"L" + std::to_string(highest) + " cached", [&, highest](uint8_t* out) {
                    CpuDispatchLevel = highest;
                    ConvertYCbCr420ToYUY2(planes, steps, out + 8, 2 * w, w, h);
                  }});
  const struct {
    const char* name;
    int mask;
  } libyuv_paths[] = {{"libyuv C", 1}, {"libyuv SSE2", ~kLibyuvWide}, {"libyuv best", -1}};
  for (const auto& path : libyuv_paths) {
    const int mask = path.mask;
    runs.push_back({path.name, [&, mask](uint8_t* out) {
                      libyuv::MaskCpuFlags(mask);
                      libyuv::I420ToYUY2(y, w, cb, w / 2, cr, w / 2, out, 2 * w, w, h);
                    }});
  }
  if (sws != nullptr) {
    runs.push_back({"swscale", [&](uint8_t* out) {
                      uint8_t* outs[1] = {out};
                      const int out_steps[1] = {2 * w};
                      sws_scale(sws, sws_planes, sws_steps, 0, h, outs, out_steps);
                    }});
  }
  runs.push_back(
      {"memcpy floor", [&](uint8_t* out) { std::memcpy(out, copy_source.data(), moved); }});

  const std::vector<double> fastest = TimeInTurns(state, runs, luma_bytes * 2 + 64);
  CpuDispatchLevel = saved_level;
  if (sws != nullptr) sws_freeContext(sws);

  for (size_t p = 0; p < runs.size(); ++p) {
    state.counters[runs[p].name + " ms"] = fastest[p] * 1e3;
    Results()[SizeName(size)][runs[p].name] = fastest[p];
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(luma_bytes * 7 / 2));
}

BENCHMARK(BM_YCbCr420ToYUY2)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  InitColorConvert();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintPathTable("Planar 4:2:0 to YUY2", Results(), 3.5);
  return 0;
}
