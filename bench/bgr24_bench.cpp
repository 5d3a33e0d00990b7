// Planar 4:2:0 to packed BGR24 at 640x480, 1280x720, 1920x1080 and
// 3840x2160: the entry at each level this processor runs (levels 0 and 1
// share a variant, as do 2 and 3), with 16-byte-aligned buffers
// (the 12-bit kernel at levels 2 to 5) and with the destination one byte off
// (the 13-bit kernel), against libyuv's I420ToRGB24 (its "RGB24" is B, G, R
// in memory) on its 128-bit path and on its AVX2 path, libswscale's unscaled
// yuv420p to bgr24, and the memory-bandwidth floor: reading the three planes
// and writing the destination once with the C library's copy and fill.
//
// After the Google Benchmark runs, a ratio table measures the same
// contenders again, interleaved round by round so that a busy machine
// slows them alike, and prints the medians.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ConversionBench.h"
#include "clip.h"
#include "colour_conversion/ColorConvert.h"

#if __has_include(<libswscale/swscale.h>)
extern "C" {
#include <libswscale/swscale.h>
}
#define PX_BENCH_SWSCALE 1
#else
#define PX_BENCH_SWSCALE 0
#endif

namespace {

// One picture of the test clip with its planes packed at their widths (all
// multiples of 16 at these sizes), and a destination with a spare byte.
struct Picture {
  explicit Picture(BenchSize s)
      : size(s),
        source(px_clip_i420_bytes(s.width, s.height)),
        destination(DestinationBytes(s) + 64) {
    px_clip_frame_i420(source.data(), s.width, s.height, 7);
    const size_t luma = Pixels();
    planes[0] = source.data();
    planes[1] = source.data() + luma;
    planes[2] = source.data() + luma + luma / 4;
    steps[0] = s.width;
    steps[1] = steps[2] = s.width / 2;
    std::memset(destination.data(), 0, DestinationBytes(s) + 64);
  }
  static size_t DestinationBytes(BenchSize s) {
    return static_cast<size_t>(3) * s.width * s.height;
  }
  size_t Pixels() const { return static_cast<size_t>(size.width) * size.height; }
  // What any conversion must move: 1.5 bytes a pixel in, 3 out.
  size_t TrafficBytes() const { return Pixels() * 3 / 2 + Pixels() * 3; }

  // Not copied: the planes point into its own source.
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  BenchSize size;
  Block source;
  Block destination;
  const uint8_t* planes[3];
  int32_t steps[3];
};

bool ProcessorRunsLevel(int level) {
#if PARVENIX_HAVE_X86_KERNELS
  __builtin_cpu_init();
  if (level <= 1) return __builtin_cpu_supports("sse2");
  if (level <= 3) return __builtin_cpu_supports("ssse3");
  if (level == 4) return __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("sse4.1");
  return __builtin_cpu_supports("avx");
#else
  (void)level;
  return true;
#endif
}

// A contender: its name and how to make one conversion of a picture.
struct Contender {
  std::string name;
  std::function<std::function<void()>(Picture&)> bind;
};

std::vector<Contender> Contenders() {
  std::vector<Contender> all;
  all.push_back({"floor", [](Picture& p) {
                   return std::function<void()>([&p] {
                     const size_t luma = p.Pixels();
                     uint8_t* d = p.destination.data();
                     std::memcpy(d, p.planes[0], luma);
                     std::memcpy(d + luma, p.planes[1], luma / 4);
                     std::memcpy(d + luma + luma / 4, p.planes[2], luma / 4);
                     std::memset(d + luma + luma / 2, 0x80, luma + luma / 2);
                   });
                 }});
  // The entry as the decoder calls it, with the level forced through
  // CpuDispatchLevel, so that each run goes through the table's cell.
  for (int level = 0; level <= 5; ++level) {
    if (!ProcessorRunsLevel(level)) continue;
    for (int offset = 0; offset < (level >= 2 ? 2 : 1); ++offset) {
      all.push_back({"parvenix_level" + std::to_string(level) + (offset ? "_unaligned" : "_aligned"),
                     [level, offset](Picture& p) {
                       return std::function<void()>([&p, level, offset] {
                         CpuDispatchLevel = level;
                         benchmark::DoNotOptimize(ConvertYCbCr420ToBGR24(
                             p.planes, p.steps, p.destination.data() + offset, 3 * p.size.width,
                             p.size.width, p.size.height));
                       });
                     }});
    }
  }
  const LibyuvPath libyuv_paths[] = {{"libyuv_128bit", ~(libyuv::kCpuHasAVX2 | kLibyuvAvx512)},
                                     {"libyuv_avx2", ~kLibyuvAvx512}};
  for (const LibyuvPath& path : libyuv_paths) {
    const int mask = path.mask;
    all.push_back({path.name, [mask](Picture& p) {
                     return std::function<void()>([&p, mask] {
                       libyuv::MaskCpuFlags(mask);
                       benchmark::DoNotOptimize(libyuv::I420ToRGB24(
                           p.planes[0], p.steps[0], p.planes[1], p.steps[1], p.planes[2],
                           p.steps[2], p.destination.data(), 3 * p.size.width, p.size.width,
                           p.size.height));
                     });
                   }});
  }
#if PX_BENCH_SWSCALE
  all.push_back({"libswscale", [](Picture& p) {
                   std::shared_ptr<SwsContext> context(
                       sws_getContext(p.size.width, p.size.height, AV_PIX_FMT_YUV420P,
                                      p.size.width, p.size.height, AV_PIX_FMT_BGR24, SWS_POINT,
                                      nullptr, nullptr, nullptr),
                       sws_freeContext);
                   return std::function<void()>([&p, context] {
                     if (!context) return;
                     const int source_steps[3] = {p.steps[0], p.steps[1], p.steps[2]};
                     uint8_t* destinations[1] = {p.destination.data()};
                     const int destination_steps[1] = {3 * p.size.width};
                     benchmark::DoNotOptimize(sws_scale(context.get(), p.planes, source_steps, 0,
                                                        p.size.height, destinations,
                                                        destination_steps));
                   });
                 }});
#endif
  return all;
}

void Register(const std::vector<Contender>& contenders) {
  for (BenchSize s : kBenchSizes) {
    for (const Contender& c : contenders) {
      benchmark::RegisterBenchmark((c.name + "/" + SizeName(s)).c_str(),
                                   [s, &c](benchmark::State& state) {
                                     Picture p(s);
                                     const std::function<void()> run = c.bind(p);
                                     for (auto _ : state) {
                                       run();
                                       benchmark::ClobberMemory();
                                     }
                                     state.SetBytesProcessed(
                                         static_cast<int64_t>(state.iterations()) *
                                         static_cast<int64_t>(p.TrafficBytes()));
                                     state.counters["Mpixel/s"] = benchmark::Counter(
                                         static_cast<double>(p.Pixels()),
                                         benchmark::Counter::kIsIterationInvariantRate,
                                         benchmark::Counter::kIs1000);
                                   })
          ->Unit(benchmark::kMicrosecond);
    }
  }
}

// Median time of one conversion, in milliseconds, for each contender:
// `rounds` rounds, each timing every contender once over about 4 ms.
std::vector<double> Interleaved(const std::vector<Contender>& contenders, BenchSize size,
                                int rounds) {
  using Clock = std::chrono::steady_clock;
  // Each its own picture, as in the runs above.
  std::vector<std::unique_ptr<Picture>> pictures;
  std::vector<std::function<void()>> runs;
  std::vector<int> batch;
  for (const Contender& c : contenders) {
    pictures.push_back(std::make_unique<Picture>(size));
    runs.push_back(c.bind(*pictures.back()));
    const Clock::time_point start = Clock::now();
    runs.back()();
    const double once = std::chrono::duration<double>(Clock::now() - start).count();
    batch.push_back(std::max(1, static_cast<int>(0.004 / std::max(once, 1e-7))));
  }
  std::vector<std::vector<double>> times(runs.size());
  for (int r = 0; r < rounds; ++r) {
    for (size_t i = 0; i < runs.size(); ++i) {
      const Clock::time_point start = Clock::now();
      for (int k = 0; k < batch[i]; ++k) runs[i]();
      times[i].push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count() /
                         batch[i]);
    }
  }
  std::vector<double> medians;
  for (std::vector<double>& t : times) {
    std::sort(t.begin(), t.end());
    medians.push_back(t[t.size() / 2]);
  }
  return medians;
}

void PrintRatios(const std::vector<Contender>& contenders, int rounds) {
  const auto index = [&](const std::string& name) {
    for (size_t i = 0; i < contenders.size(); ++i)
      if (contenders[i].name == name) return static_cast<int>(i);
    return -1;
  };
  const int ours = index("parvenix_level5_aligned");
  const int ours_unaligned = index("parvenix_level5_unaligned");
  std::printf("\nInterleaved medians of %d rounds, milliseconds per picture.\n", rounds);
  std::printf("Ratio = contender's time / Parvenix level-5 time with aligned buffers (above 1: "
              "Parvenix faster).\n");
  std::printf("Floor: the picture's 4.5 bytes a pixel read and written by memcpy and memset.\n");
  for (BenchSize s : kBenchSizes) {
    const std::vector<double> ms = Interleaved(contenders, s, rounds);
    const double traffic = static_cast<double>(s.width) * s.height * 4.5;
    std::printf("\n%s (%.1f MB moved)\n", SizeName(s).c_str(), traffic / 1e6);
    for (size_t i = 0; i < contenders.size(); ++i) {
      std::printf("  %-28s %8.3f ms  %6.2f GB/s", contenders[i].name.c_str(), ms[i],
                  traffic / (ms[i] * 1e6));
      if (ours >= 0) std::printf("  ratio %5.2f", ms[i] / ms[static_cast<size_t>(ours)]);
      if (ours_unaligned >= 0)
        std::printf("  vs unaligned L5 %5.2f", ms[i] / ms[static_cast<size_t>(ours_unaligned)]);
      std::printf("\n");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // --ratio_rounds=N sets the rounds of the ratio table; a brief run (the
  // test suite's smoke run) gets one round.
  int rounds = 15;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--ratio_rounds=", 15) == 0) {
      rounds = std::max(1, std::atoi(argv[i] + 15));
      continue;
    }
    if (std::strncmp(argv[i], "--benchmark_min_time=", 21) == 0 && std::atof(argv[i] + 21) < 0.05)
      rounds = 1;
    argv[kept++] = argv[i];
  }
  argc = kept;
  const std::vector<Contender> contenders = Contenders();
  Register(contenders);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  PrintRatios(contenders, rounds);
  benchmark::Shutdown();
  return 0;
}
