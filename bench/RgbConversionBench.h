// What the colour-conversion benchmarks share: the picture sizes, a clock,
// aligned blocks, the level this processor reaches, libyuv's wide paths, and
// the statistic reported on a shared machine.
#ifndef PARVENIX_BENCH_RGB_CONVERSION_BENCH_H
#define PARVENIX_BENCH_RGB_CONVERSION_BENCH_H

#include <benchmark/benchmark.h>
#include <libyuv.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "colour_conversion/CpuFeatures.h"
#include "colour_conversion/CpuLevel.h"

struct Size {
  int width;
  int height;
};
constexpr Size kSizes[] = {{640, 480}, {1280, 720}, {1920, 1080}, {3840, 2160}};

inline std::string SizeName(const Size& s) {
  return std::to_string(s.width) + "x" + std::to_string(s.height);
}

inline double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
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

inline int HighestLevel() {
  FeatureMaskCache cache;
  return ChooseColorConvertSetup(HostCpu(), cache).level;
}

// libyuv's paths wider than 128 bits: masked off, it runs its SSE ones.
constexpr int kLibyuvWide = libyuv::kCpuHasAVX | libyuv::kCpuHasAVX2 | libyuv::kCpuHasAVX512BW |
                            libyuv::kCpuHasAVX512VL | libyuv::kCpuHasAVX512VNNI |
                            libyuv::kCpuHasAVX512VBMI | libyuv::kCpuHasAVX512VBMI2 |
                            libyuv::kCpuHasAVX512VBITALG | libyuv::kCpuHasAVX512VPOPCNTDQ;

// The fastest tenth of the samples: on a shared machine the slower ones
// measure the neighbours' load rather than the code.
inline double LowDecile(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 10];
}

// One path of a benchmark: its name and one conversion into a destination.
struct BenchPath {
  std::string name;
  std::function<void(uint8_t*)> convert;
};

// Every iteration runs each path once, timed, after an untimed run, so that
// each is timed in the cache state it leaves itself; the order turns by one
// each iteration, so that no path always follows the same one. Each path
// writes a destination of its own. Seconds of each path's runs.
inline std::vector<std::vector<double>> TimeInTurns(benchmark::State& state,
                                                    const std::vector<BenchPath>& paths,
                                                    size_t destination_bytes) {
  std::vector<Block> destinations;
  destinations.reserve(paths.size());
  for (size_t p = 0; p < paths.size(); ++p) destinations.emplace_back(destination_bytes);
  std::vector<std::vector<double>> seconds(paths.size());
  size_t first = 0;
  for (auto _ : state) {
    first = (first + 1) % paths.size();
    for (size_t i = 0; i < paths.size(); ++i) {
      const size_t p = (first + i) % paths.size();
      paths[p].convert(destinations[p].data());
      const double start = Now();
      paths[p].convert(destinations[p].data());
      benchmark::ClobberMemory();
      seconds[p].push_back(Now() - start);
    }
  }
  return seconds;
}

#endif
