// Rows B, C and E of the conversion table (planar 4:2:2 to YUY2, YUY2 to
// planar 4:2:2, YUY2 to planar 4:2:0) through the table's cell at every level
// this processor runs, against libyuv's I422ToYUY2, YUY2ToI422 and YUY2ToI420
// (its 128-bit SSE2 path and its best path) and libswscale's unscaled
// conversions, with memcpy of as many bytes as the conversion moves as the
// memory-bandwidth floor.
//
// Each iteration runs every path once, in turns that rotate, so that all see
// the same machine load; the time of each path's fastest tenth of runs is
// reported, and the ratio table follows the runs. The buffers are 64-byte
// aligned with packed rows, as a decoder hands them over; "general path"
// moves row B's destination 8 bytes off alignment so that every row takes
// its general path.
#include <benchmark/benchmark.h>
#include <libyuv.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>
extern "C" {
#include <libswscale/swscale.h>
}

#include "ConversionBench.h"
#include "RatioTableMain.h"
#include "colour_conversion/ColorConvert.h"
#include "colour_conversion/ConversionTable.h"

namespace {

struct LibyuvPath {
  const char* name;
  int mask;
};
constexpr LibyuvPath kLibyuvPaths[] = {{"libyuv SSE2", ~kLibyuvWide}, {"libyuv best", -1}};

// Random bytes, so that no path meets a page of zeros.
void FillRandom(uint8_t* data, size_t bytes) {
  std::mt19937 random(static_cast<uint32_t>(bytes));
  for (size_t i = 0; i < bytes; ++i) data[i] = static_cast<uint8_t>(random());
}

// A picture's three planes packed in one block: luma, then the two chroma
// planes of half the width and `chroma_rows` rows.
struct Planes {
  Planes(uint8_t* base, const BenchSize& s, int chroma_rows) {
    const size_t luma = static_cast<size_t>(s.width) * s.height;
    data[0] = base;
    data[1] = base + luma;
    data[2] = data[1] + static_cast<size_t>(s.width / 2) * chroma_rows;
    steps[0] = s.width;
    steps[1] = steps[2] = s.width / 2;
  }
  uint8_t* data[3];
  int32_t steps[3];
};

// Each row's title, bytes read and written per pixel, and seconds per size and path.
struct RowResults {
  const char* title;
  double bytes_per_pixel;
  PathSeconds seconds;
};
std::map<std::string, RowResults>& Results() {
  static std::map<std::string, RowResults> results;
  return results;
}

// Times every path and the memcpy floor: a copy that reads and writes as many
// bytes as the conversion.
void MeasurePaths(benchmark::State& state, const char* row, const char* title,
                  const BenchSize& size, std::vector<TimedPath> paths, size_t destination_bytes,
                  double bytes_per_pixel) {
  const size_t pixels = static_cast<size_t>(size.width) * size.height;
  const size_t copied = static_cast<size_t>(pixels * bytes_per_pixel / 2);
  Block copy_source(copied);
  FillRandom(copy_source.data(), copied);
  paths.push_back(
      {"memcpy floor", [&](uint8_t* out) { std::memcpy(out, copy_source.data(), copied); }});
  const std::vector<double> fastest =
      TimeInTurns(state, paths, std::max(destination_bytes, copied));

  RowResults& results = Results()[row];
  results.title = title;
  results.bytes_per_pixel = bytes_per_pixel;
  for (size_t p = 0; p < paths.size(); ++p) {
    state.counters[paths[p].name + " ms"] = fastest[p] * 1e3;
    results.seconds[SizeName(size)][paths[p].name] = fastest[p];
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(pixels * bytes_per_pixel));
}

SwsContext* UnscaledContext(const BenchSize& s, AVPixelFormat from, AVPixelFormat to) {
  return sws_getContext(s.width, s.height, from, s.width, s.height, to, SWS_POINT, nullptr, nullptr,
                        nullptr);
}

void BM_YCbCr422ToYUY2(benchmark::State& state) {
  const BenchSize size = kBenchSizes[state.range(0)];
  const int w = size.width;
  const int h = size.height;
  const size_t pixels = static_cast<size_t>(w) * h;
  Block source_block(2 * pixels);
  FillRandom(source_block.data(), 2 * pixels);
  const Planes source(source_block.data(), size, h);
  const uint8_t* planes[3] = {source.data[0], source.data[1], source.data[2]};

  std::vector<TimedPath> paths;
  const auto cell = [&](int level, int offset) {
    return [&, level, offset](uint8_t* out) {
      ColorConversionTable.ycbcr422_to_yuy2[level](planes, source.steps, out + offset, 2 * w, w, h);
    };
  };
  const int highest = HighestLevel();
  for (int level = 0; level <= highest; ++level)
    paths.push_back({"L" + std::to_string(level), cell(level, 0)});
  paths.push_back({"L" + std::to_string(highest) + " general path", cell(highest, 8)});
  for (const LibyuvPath& path : kLibyuvPaths) {
    const int mask = path.mask;
    paths.push_back({path.name, [&, mask](uint8_t* out) {
                       libyuv::MaskCpuFlags(mask);
                       libyuv::I422ToYUY2(planes[0], w, planes[1], w / 2, planes[2], w / 2, out,
                                          2 * w, w, h);
                     }});
  }
  SwsContext* sws = UnscaledContext(size, AV_PIX_FMT_YUV422P, AV_PIX_FMT_YUYV422);
  if (sws != nullptr) {
    paths.push_back({"swscale", [&](uint8_t* out) {
                       uint8_t* outs[1] = {out};
                       const int out_steps[1] = {2 * w};
                       const int in_steps[3] = {w, w / 2, w / 2};
                       sws_scale(sws, planes, in_steps, 0, h, outs, out_steps);
                     }});
  }
  MeasurePaths(state, "B",
               "Row B, planar 4:2:2 to YUY2 (libyuv I422ToYUY2, swscale yuv422p to yuyv422)", size,
               paths, 2 * pixels + 8, 4.0);
  sws_freeContext(sws);
}

// Rows C and E: YUY2 split into planes with `chroma_rows` chroma rows.
void MeasureSplit(benchmark::State& state, const char* row, bool to_420) {
  const BenchSize size = kBenchSizes[state.range(0)];
  const int w = size.width;
  const int h = size.height;
  const size_t pixels = static_cast<size_t>(w) * h;
  const int chroma_rows = to_420 ? h / 2 : h;
  Block source(2 * pixels);
  FillRandom(source.data(), 2 * pixels);
  const auto& table_row =
      to_420 ? ColorConversionTable.yuy2_to_ycbcr420 : ColorConversionTable.yuy2_to_ycbcr422;

  std::vector<TimedPath> paths;
  const int highest = HighestLevel();
  for (int level = 0; level <= highest; ++level) {
    paths.push_back({"L" + std::to_string(level), [&, level](uint8_t* out) {
                       const Planes planes(out, size, chroma_rows);
                       table_row[level](source.data(), 2 * w, planes.data, planes.steps, w, h);
                     }});
  }
  for (const LibyuvPath& path : kLibyuvPaths) {
    const int mask = path.mask;
    paths.push_back({path.name, [&, mask](uint8_t* out) {
                       libyuv::MaskCpuFlags(mask);
                       const Planes p(out, size, chroma_rows);
                       const auto convert = to_420 ? libyuv::YUY2ToI420 : libyuv::YUY2ToI422;
                       convert(source.data(), 2 * w, p.data[0], w, p.data[1], w / 2, p.data[2],
                               w / 2, w, h);
                     }});
  }
  SwsContext* sws =
      UnscaledContext(size, AV_PIX_FMT_YUYV422, to_420 ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_YUV422P);
  if (sws != nullptr) {
    paths.push_back({"swscale", [&](uint8_t* out) {
                       const Planes p(out, size, chroma_rows);
                       const uint8_t* ins[1] = {source.data()};
                       const int in_steps[1] = {2 * w};
                       const int out_steps[3] = {w, w / 2, w / 2};
                       sws_scale(sws, ins, in_steps, 0, h, p.data, out_steps);
                     }});
  }
  const double written = to_420 ? 1.5 : 2.0;
  MeasurePaths(state, row,
               to_420
                   ? "Row E, YUY2 to planar 4:2:0 (libyuv YUY2ToI420, swscale yuyv422 to yuv420p)"
                   : "Row C, YUY2 to planar 4:2:2 (libyuv YUY2ToI422, swscale yuyv422 to yuv422p)",
               size, paths, pixels * 2, 2.0 + written);
  sws_freeContext(sws);
}

void BM_YUY2ToYCbCr422(benchmark::State& state) { MeasureSplit(state, "C", false); }
void BM_YUY2ToYCbCr420(benchmark::State& state) { MeasureSplit(state, "E", true); }

BENCHMARK(BM_YCbCr422ToYUY2)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_YUY2ToYCbCr422)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_YUY2ToYCbCr420)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

// After the runs, each row's table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void PrintRatios() const {
    for (const auto& row : Results()) {
      PrintPathTable(row.second.title, row.second.seconds, row.second.bytes_per_pixel);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  InitColorConvert();
  return RunBenchmarksWithRatioTable<RatioReporter>(argc, argv);
}
