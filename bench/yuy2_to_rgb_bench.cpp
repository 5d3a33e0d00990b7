// Packed YUY2 to BGRA32 (row F of the conversion table) and to BGR24 (row G)
// at 640x480, 1280x720, 1920x1080 and 3840x2160, each cell of every level
// this processor runs, through the table: BGRA32 against libyuv's
// YUY2ToARGB (its "ARGB" is B, G, R, A in memory) on its 128-bit path and on
// its best path and libswscale's unscaled yuyv422 to bgra; BGR24, which
// libyuv has no direct conversion for, against libswscale's yuyv422 to
// bgr24. The floor of each size is its memory traffic: the source read and
// the destination written once by the C library's copy and fill.
//
// Each iteration runs every path once, in turns whose order rotates, so that
// all see the same machine load; each path's fastest tenth of runs is
// reported, and the table at the end gives the ratios.
#include <benchmark/benchmark.h>
#include <libyuv.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>
extern "C" {
#include <libswscale/swscale.h>
}

#include "RgbConversionBench.h"
#include "RatioTableMain.h"
#include "clip.h"
#include "colour_conversion/ConversionTable.h"
#include "colour_conversion/CpuFeatures.h"
#include "colour_conversion/CpuLevel.h"

namespace {

// The clip's frame as packed YUY2 rows.
void ClipFrameYuy2(uint8_t* yuy2, int width, int height) {
  std::vector<uint8_t> i420(px_clip_i420_bytes(width, height));
  px_clip_frame_i420(i420.data(), width, height, 7);
  const uint8_t* y = i420.data();
  const uint8_t* cb = y + static_cast<size_t>(width) * height;
  const uint8_t* cr = cb + static_cast<size_t>(width / 2) * (height / 2);
  libyuv::I420ToYUY2(y, width, cb, width / 2, cr, width / 2, yuy2, 2 * width, width, height);
}

enum class Row { kBgra32, kBgr24 };

void BM_YUY2ToRGB(benchmark::State& state, Row row) {
  const Size size = kSizes[state.range(0)];
  const int w = size.width;
  const int h = size.height;
  const int out_pixel = row == Row::kBgra32 ? 4 : 3;
  const size_t in_bytes = static_cast<size_t>(2) * w * h;
  const size_t out_bytes = static_cast<size_t>(out_pixel) * w * h;
  Block source(in_bytes);
  ClipFrameYuy2(source.data(), w, h);
  const uint8_t* src = source.data();
  const int32_t saved_level = CpuDispatchLevel;

  std::vector<BenchPath> runs;
  for (int level = 0; level <= HighestLevel(); ++level) {
    if (row == Row::kBgra32) {
      const PackedToPackedAlphaConversion cell = ColorConversionTable.yuy2_to_bgra32[level];
      runs.push_back({"L" + std::to_string(level),
                      [=](uint8_t* out) { cell(src, 2 * w, out, 4 * w, w, h, 255); }});
    } else {
      const PackedToPackedConversion cell = ColorConversionTable.yuy2_to_bgr24[level];
      runs.push_back(
          {"L" + std::to_string(level), [=](uint8_t* out) { cell(src, 2 * w, out, 3 * w, w, h); }});
    }
  }
  if (row == Row::kBgra32) {
    const struct {
      const char* name;
      int mask;
    } libyuv_paths[] = {{"libyuv 128-bit", ~kLibyuvWide}, {"libyuv best", -1}};
    for (const auto& path : libyuv_paths) {
      const int mask = path.mask;
      runs.push_back({path.name, [=](uint8_t* out) {
                        libyuv::MaskCpuFlags(mask);
                        libyuv::YUY2ToARGB(src, 2 * w, out, 4 * w, w, h);
                      }});
    }
  }
  SwsContext* sws = sws_getContext(w, h, AV_PIX_FMT_YUYV422, w, h,
                                   row == Row::kBgra32 ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR24,
                                   SWS_POINT, nullptr, nullptr, nullptr);
  if (sws != nullptr) {
    runs.push_back({"swscale", [=](uint8_t* out) {
                      const uint8_t* ins[1] = {src};
                      const int in_steps[1] = {2 * w};
                      uint8_t* outs[1] = {out};
                      const int out_steps[1] = {out_pixel * w};
                      sws_scale(sws, ins, in_steps, 0, h, outs, out_steps);
                    }});
  }
  runs.push_back({"floor", [=](uint8_t* out) {
                    // The source's bytes read and the destination's written, once each.
                    std::memcpy(out, src, in_bytes);
                    std::memset(out + in_bytes, 0x80, out_bytes - in_bytes);
                  }});

  const std::vector<std::vector<double>> seconds = TimeInTurns(state, runs, out_bytes);
  libyuv::MaskCpuFlags(-1);
  CpuDispatchLevel = saved_level;
  if (sws != nullptr) sws_freeContext(sws);

  for (size_t p = 0; p < runs.size(); ++p)
    state.counters[runs[p].name + " ms"] = LowDecile(seconds[p]) * 1e3;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(in_bytes + out_bytes));
}

BENCHMARK_CAPTURE(BM_YUY2ToRGB, BGRA32, Row::kBgra32)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_YUY2ToRGB, BGR24, Row::kBgr24)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Keeps each run's counters, by row and size, for the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type == Run::RT_Aggregate) continue;
      const std::string& name = run.run_name.function_name;  // e.g. "BM_YUY2ToRGB/BGR24"
      const std::string row = name.substr(name.rfind('/') + 1);
      const int index = std::stoi(run.run_name.args);
      for (const auto& counter : run.counters) {
        const std::string& key = counter.first;
        if (key.size() < 3 || key.compare(key.size() - 3, 3, " ms") != 0) continue;
        const std::string path = key.substr(0, key.size() - 3);
        times_[row][index][path] = counter.second.value;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatios() const {
    const std::string top = "L" + std::to_string(HighestLevel());
    for (const auto& row : times_) {
      std::printf("\nYUY2 to %s, ms per picture (fastest tenth); ratio = path's time / %s's\n",
                  row.first.c_str(), top.c_str());
      for (const auto& by_size : row.second) {
        const Size size = kSizes[by_size.first];
        const std::map<std::string, double>& t = by_size.second;
        const double moved =
            static_cast<double>(size.width) * size.height * (row.first == "BGRA32" ? 6 : 5);
        std::printf("%s (%.1f MB moved)\n", SizeName(size).c_str(), moved / 1e6);
        const auto ours = t.find(top);
        for (const auto& path : t) {
          std::printf("  %-16s %8.3f ms  %6.2f GB/s", path.first.c_str(), path.second,
                      moved / (path.second * 1e6));
          if (ours != t.end() && ours->second > 0)
            std::printf("  ratio %6.2f", path.second / ours->second);
          std::printf("\n");
        }
        if (ours == t.end()) continue;
        const auto target = t.find(row.first == "BGRA32" ? "libyuv 128-bit" : "swscale");
        if (target != t.end())
          std::printf("  %s is %.2f times as fast as %s\n", top.c_str(),
                      target->second / ours->second, target->first.c_str());
      }
    }
  }

 private:
  std::map<std::string, std::map<int, std::map<std::string, double>>> times_;
};

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksWithRatioTable<RatioReporter>(argc, argv); }
