// What the benchmarks of the conversion table's rows share: the picture
// sizes, the processor's highest level, libyuv's path masks, aligned blocks,
// the timing of several paths in turns, and the tables printed after the runs.
#ifndef PARVENIX_BENCH_CONVERSION_BENCH_H
#define PARVENIX_BENCH_CONVERSION_BENCH_H

#include <benchmark/benchmark.h>
#include <libyuv.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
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

// libyuv's AVX-512 flags: masked off, it runs its AVX2 paths at the most.
constexpr int kLibyuvAvx512 = libyuv::kCpuHasAVX512BW | libyuv::kCpuHasAVX512VL |
                              libyuv::kCpuHasAVX512VNNI | libyuv::kCpuHasAVX512VBMI |
                              libyuv::kCpuHasAVX512VBMI2 | libyuv::kCpuHasAVX512VBITALG |
                              libyuv::kCpuHasAVX512VPOPCNTDQ;
// The libyuv flags above its 128-bit paths: masked off, it runs its SSE2 to
// SSE4.2 kernels; not masked, all it has.
constexpr int kLibyuvWide = libyuv::kCpuHasAVX | libyuv::kCpuHasAVX2 | kLibyuvAvx512;

// One of libyuv's paths: the flags it keeps for the run, by libyuv::MaskCpuFlags.
struct LibyuvPath {
  const char* name;
  int mask;
};

// A 64-byte aligned block, with 64 bytes to spare past its end.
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

// Random bytes, so that no path meets a page of zeros.
inline void FillRandom(uint8_t* data, size_t bytes) {
  std::mt19937 random(static_cast<uint32_t>(bytes));
  for (size_t i = 0; i < bytes; ++i) data[i] = static_cast<uint8_t>(random());
}

// One measured path: it converts into the destination it is given.
struct TimedPath {
  std::string name;
  std::function<void(uint8_t*)> convert;
};

// The memory-bandwidth floor of a conversion that reads and writes
// `moved_bytes` in all: a memcpy of half as many, which moves as much. Its
// destination takes `moved_bytes / 2`.
inline TimedPath MemcpyFloor(size_t moved_bytes) {
  const size_t copied = moved_bytes / 2;
  const std::shared_ptr<Block> source = std::make_shared<Block>(copied);
  FillRandom(source->data(), copied);
  return {"memcpy floor",
          [source, copied](uint8_t* out) { std::memcpy(out, source->data(), copied); }};
}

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

// How each size's last line weighs the highest level's path against the
// table's rival: as a target to come within a tenth of, or as a speed-up.
enum class Verdict { kWithinTenth, kTimesAsFast };

// One table printed after the runs: its title, the bytes each pixel reads
// and writes, and the rival of the last line.
struct PathTable {
  const char* title;
  double bytes_per_pixel;
  const char* rival;
  Verdict verdict;
};

// Seconds of each path by size name, then by path name.
using PathSeconds = std::map<std::string, std::map<std::string, double>>;

// A table and what the runs measured for it.
struct MeasuredTable {
  PathTable table;
  PathSeconds seconds;
};

// What the runs measured, by title: the tables print in its order.
inline std::map<std::string, MeasuredTable>& MeasuredTables() {
  static std::map<std::string, MeasuredTable> tables;
  return tables;
}

// Times `paths` in turns on a picture of `size` and keeps their fastest
// tenths, as counters and for `table`.
inline void MeasureInTurns(benchmark::State& state, const PathTable& table, const BenchSize& size,
                           const std::vector<TimedPath>& paths, size_t destination_bytes) {
  const std::vector<double> fastest = TimeInTurns(state, paths, destination_bytes);
  MeasuredTable& measured = MeasuredTables()[table.title];
  measured.table = table;
  for (size_t p = 0; p < paths.size(); ++p) {
    state.counters[paths[p].name + " ms"] = fastest[p] * 1e3;
    measured.seconds[SizeName(size)][paths[p].name] = fastest[p];
  }
  const double pixels = static_cast<double>(size.width) * size.height;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(pixels * table.bytes_per_pixel));
}

// The last line of a size: the highest level's path `top`, taking `ours`
// seconds, against the rival's `theirs`.
inline void PrintVerdict(const MeasuredTable& m, const std::string& top, double ours,
                         double theirs) {
  if (m.table.verdict == Verdict::kWithinTenth) {
    std::printf("  %s against %s: %+.1f%% %s\n", top.c_str(), m.table.rival,
                (ours / theirs - 1) * 100,
                ours <= theirs * 1.10 ? "(within 10%)" : "(NOT within 10%)");
  } else {
    std::printf("  %s is %.2f times as fast as %s\n", top.c_str(), theirs / ours, m.table.rival);
  }
}

// For each size measured: every path's time, speed and ratio to the highest
// level's path "L<n>", then that path against the rival.
inline void PrintPathTable(const MeasuredTable& m) {
  const std::string top = "L" + std::to_string(HighestLevel());
  std::printf("\n%s, ms per picture (fastest tenth); ratio = other path / %s\n", m.table.title,
              top.c_str());
  for (const BenchSize& size : kBenchSizes) {
    const auto found = m.seconds.find(SizeName(size));
    if (found == m.seconds.end()) continue;
    const std::map<std::string, double>& r = found->second;
    const double moved = static_cast<double>(size.width) * size.height * m.table.bytes_per_pixel;
    const auto ours = r.find(top);
    std::printf("%s (%.1f MB moved)\n", SizeName(size).c_str(), moved / 1e6);
    for (const auto& entry : r) {
      std::printf("  %-18s %8.3f ms  %6.2f GB/s", entry.first.c_str(), entry.second * 1e3,
                  moved / entry.second / 1e9);
      if (ours != r.end()) std::printf("  ratio %5.2f", entry.second / ours->second);
      std::printf("\n");
    }
    const auto rival = r.find(m.table.rival);
    if (ours != r.end() && rival != r.end()) PrintVerdict(m, top, ours->second, rival->second);
  }
}

// The reporter of RunBenchmarksWithRatioTable: after the runs, every table.
class PathTableReporter : public benchmark::ConsoleReporter {
 public:
  void PrintRatios() const {
    for (const auto& entry : MeasuredTables()) PrintPathTable(entry.second);
  }
};

#endif
