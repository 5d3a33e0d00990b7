// What the benchmarks of the conversion table's rows share: the picture
// sizes, the processor's highest level, libyuv's path masks, aligned blocks,
// and the timing of several paths in turns.
#ifndef PARVENIX_BENCH_CONVERSION_BENCH_H
#define PARVENIX_BENCH_CONVERSION_BENCH_H

#include <benchmark/benchmark.h>
#include <libyuv.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "colour_conversion/CpuFeatures.h"
#include "colour_conversion/CpuLevel.h"

struct BenchSize {
  int width;
  int height;
};
constexpr BenchSize kBenchSizes[] = {{640, 480}, {1280, 720}, {1920, 1080}, {3840, 2160}};

inline std::string SizeName(const BenchSize& s) {
  return std::to_string(s.width) + "x" + std::to_string(s.height);
}

inline int HighestLevel() {
  FeatureMaskCache cache;
  return ChooseColorConvertSetup(HostCpu(), cache).level;
}

// The libyuv flags above its 128-bit paths: masked off, it runs its SSE2 to
// SSE4.2 kernels; not masked, all it has.
constexpr int kLibyuvWide = libyuv::kCpuHasAVX | libyuv::kCpuHasAVX2 | libyuv::kCpuHasAVX512BW |
                            libyuv::kCpuHasAVX512VL | libyuv::kCpuHasAVX512VNNI |
                            libyuv::kCpuHasAVX512VBMI | libyuv::kCpuHasAVX512VBMI2 |
                            libyuv::kCpuHasAVX512VBITALG | libyuv::kCpuHasAVX512VPOPCNTDQ;

// Seconds of each path by size name, then by path name.
using PathSeconds = std::map<std::string, std::map<std::string, double>>;

// For each size measured: every path's time, speed (at `bytes_per_pixel`
// read and written) and ratio to the highest level's path "L<n>", then that
// path against libyuv's best.
inline void PrintPathTable(const char* title, const PathSeconds& seconds, double bytes_per_pixel) {
  const std::string top = "L" + std::to_string(HighestLevel());
  std::printf("\n%s, ms per picture (fastest tenth); ratio = other path / %s\n", title,
              top.c_str());
  for (const BenchSize& size : kBenchSizes) {
    const auto found = seconds.find(SizeName(size));
    if (found == seconds.end()) continue;
    const std::map<std::string, double>& r = found->second;
    const double moved = static_cast<double>(size.width) * size.height * bytes_per_pixel;
    const double ours = r.at(top);
    std::printf("%s (%.1f MB moved)\n", SizeName(size).c_str(), moved / 1e6);
    for (const auto& entry : r) {
      std::printf("  %-18s %8.3f ms  %6.2f GB/s  ratio %5.2f\n", entry.first.c_str(),
                  entry.second * 1e3, moved / entry.second / 1e9, entry.second / ours);
    }
    const auto best = r.find("libyuv best");
    if (best != r.end()) {
      std::printf("  %s against libyuv best: %+.1f%% %s\n", top.c_str(),
                  (ours / best->second - 1) * 100,
                  ours <= best->second * 1.10 ? "(within 10%)" : "(NOT within 10%)");
    }
  }
}

// A 64-byte aligned block.
class Block {
 public:
  explicit Block(size_t bytes) : storage_(bytes + 128) {
    const uintptr_t raw = reinterpret_cast<uintptr_t>(storage_.data());
    data_ = storage_.data() + ((64 - raw % 64) % 64);
  }
  uint8_t* data() { return data_; }

 private:
  std::vector<uint8_t> storage_;
  uint8_t* data_;
};

// One measured path: it converts into the destination it is given.
struct TimedPath {
  std::string name;
  std::function<void(uint8_t*)> convert;
};

// Every path once per iteration, in an order that turns by one each time so
// that all see the same machine load, each into a destination of its own of
// `destination_bytes` (so that none meets lines another path's streaming
// stores have pushed out of the caches). Returns each path's fastest tenth
// in seconds: on a shared machine the slower runs measure the neighbours'
// load rather than the code. libyuv's flags are reset at the end.
inline std::vector<double> TimeInTurns(benchmark::State& state, const std::vector<TimedPath>& paths,
                                       size_t destination_bytes) {
  using Clock = std::chrono::steady_clock;
  std::vector<Block> destinations;
  destinations.reserve(paths.size());
  for (size_t p = 0; p < paths.size(); ++p) destinations.emplace_back(destination_bytes);
  std::vector<std::vector<double>> seconds(paths.size());
  size_t first = 0;
  for (auto _ : state) {
    first = (first + 1) % paths.size();
    for (size_t i = 0; i < paths.size(); ++i) {
      const size_t p = (first + i) % paths.size();
      // An untimed run first: each path is timed in the cache state it leaves itself.
      paths[p].convert(destinations[p].data());
      const Clock::time_point start = Clock::now();
      paths[p].convert(destinations[p].data());
      benchmark::ClobberMemory();
      seconds[p].push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
  }
  libyuv::MaskCpuFlags(-1);
  std::vector<double> fastest;
  for (std::vector<double>& s : seconds) {
    std::sort(s.begin(), s.end());
    fastest.push_back(s.empty() ? 0 : s[s.size() / 10]);
  }
  return fastest;
}

#endif
