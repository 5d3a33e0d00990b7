// The fast copy against glibc's memcpy in the same run: the exported checked
// copy and each kernel on its own, for both pointers aligned and for both
// misaligned, from below the kernel threshold up to 64 MiB. Prints GB/s and
// the ratio to memcpy at the same size and alignment at the end.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Library/FastMemCopy.h"
#include "Library/FastMemCopyKernels.h"
#include "parvenix.h"

namespace {

// Both the last entry of the size list and the base of the buffer allocation in main, so a larger
// size cannot be added without growing the buffers too.
constexpr size_t kLargest = size_t{64} << 20;
constexpr size_t kPad = 4096;

// The name is the part of the benchmark name before the first slash and also the lookup key in the
// ratio table, so it must be unique and contain no slash.
struct Candidate {
  const char* name;
  MemCopyKernel copy;
  bool needs_alignment;
};

// The entry named "memcpy" is the base of every ratio, found by that exact string. The lambda
// narrows the size to int32_t, which 64 MiB still fits.
std::vector<Candidate> Candidates() {
  std::vector<Candidate> list = {
      {"memcpy", std::memcpy, false},
      {"PX_MemCopy",
       [](void* d, const void* s, size_t n) { return PX_MemCopy(d, s, static_cast<int32_t>(n)); },
       false},
  };
#if PARVENIX_HAVE_X86_KERNELS
  list.push_back({"SSE2Unaligned", FastMemCopySSE2Unaligned, false});
  list.push_back({"SSE2Aligned", FastMemCopySSE2Aligned, true});
  list.push_back({"SSE2StreamUnaligned", FastMemCopySSE2StreamUnaligned, false});
  list.push_back({"SSE2StreamAligned", FastMemCopySSE2StreamAligned, true});
  list.push_back({"MMX", FastMemCopyMMX, false});
#endif
  return list;
}

// Page-aligned views into vectors that main owns. They are set before the benchmarks run and are
// valid only while main is running.
uint8_t* source_block = nullptr;
uint8_t* destination_block = nullptr;

void Copy(benchmark::State& state, MemCopyKernel copy, size_t size, size_t source_offset,
          size_t destination_offset) {
  uint8_t* destination = destination_block + destination_offset;
  const uint8_t* source = source_block + source_offset;
  for (auto _ : state) {
    // Consuming the returned pointer and then clobbering memory makes the compiler treat the
    // copied bytes as observed. Without this it could drop or merge the copies.
    benchmark::DoNotOptimize(copy(destination, source, size));
    benchmark::ClobberMemory();
  }
  // This call produces the "bytes_per_second" counter that the reporter looks up; runs without it
  // are left out of the table.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

struct Key {
  std::string alignment;
  size_t size;
  // Sorts by alignment first, then by size as a number, so the table shows all aligned rows in
  // rising size before the unaligned ones.
  bool operator<(const Key& other) const {
    return alignment != other.alignment ? alignment < other.alignment : size < other.size;
  }
};

// Keeps the console output and collects the rate of every run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      // With repetitions the median stands for the set; otherwise the run itself.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      const auto rate = run.counters.find("bytes_per_second");
      if (rate == run.counters.end()) continue;
      const std::string name = run.run_name.function_name;
      // "<candidate>/<alignment>/<size>"
      const size_t first = name.find('/');
      // For "PX_MemCopy/unaligned/143" the slashes are at 10 and 20, so the alignment is the 9
      // characters from 11 and the size is 143.
      const size_t second = name.find('/', first + 1);
      const std::string candidate = name.substr(0, first);
      const Key key{name.substr(first + 1, second - first - 1), std::stoul(name.substr(second + 1))};
      // A single run is stored only if the cell is still empty, while a median always overwrites.
      // With repetitions the first run is therefore a placeholder until the median arrives.
      if (run.run_type == Run::RT_Aggregate || rates_[key].count(candidate) == 0)
        rates_[key][candidate] = rate->second.value;
    }
  }

  void PrintRatios(const std::vector<Candidate>& candidates) const {
    std::printf("\nGB/s, and in brackets the ratio to memcpy at the same size and alignment\n");
    std::printf("%-10s %10s", "alignment", "bytes");
    for (const Candidate& c : candidates) std::printf(" %22s", c.name);
    std::printf("\n");
    for (const auto& [key, by_candidate] : rates_) {
      const auto base = by_candidate.find("memcpy");
      std::printf("%-10s %10zu", key.alignment.c_str(), key.size);
      for (const Candidate& c : candidates) {
        const auto rate = by_candidate.find(c.name);
        // A benchmark filter can leave cells empty. Without a memcpy rate in the row even measured
        // candidates show a dash, as there is nothing to divide by.
        if (rate == by_candidate.end() || base == by_candidate.end()) {
          std::printf(" %22s", "-");
          continue;
        }
        std::printf(" %12.2f (%5.3f)", rate->second / 1e9, rate->second / base->second);
      }
      std::printf("\n");
    }
  }

 private:
  std::map<Key, std::map<std::string, double>> rates_;
};

}  // namespace

int main(int argc, char** argv) {
  // One pad covers the up to 4095 bytes lost to alignment, the other the offsets 7 and 3 added to
  // the largest size.
  std::vector<uint8_t> source_memory(kLargest + 2 * kPad);
  std::vector<uint8_t> destination_memory(kLargest + 2 * kPad);
  // An address 4080 bytes into a page moves up by 16. The outer modulo keeps an already aligned
  // address in place instead of moving it a whole page.
  auto align = [](uint8_t* p) { return p + ((kPad - reinterpret_cast<uintptr_t>(p) % kPad) % kPad); };
  source_block = align(source_memory.data());
  destination_block = align(destination_memory.data());
  // Touch every page so that no copy pays for first faults.
  std::memset(source_memory.data(), 0x5A, source_memory.size());
  std::memset(destination_memory.data(), 0, destination_memory.size());

  const std::vector<Candidate> candidates = Candidates();
  const std::vector<size_t> sizes = {64,          143,         144,          1024,          4096,
                                     64 * 1024,   1024 * 1024, 8 * 1024 * 1024, kLargest};
  struct Alignment {
    const char* name;
    size_t source_offset, destination_offset;
  };
  // Offsets 7 and 3 also differ from each other modulo 16, so advancing until one pointer is
  // aligned still leaves the other misaligned.
  const std::vector<Alignment> alignments = {{"aligned", 0, 0}, {"unaligned", 7, 3}};
  // Side by side: every candidate for one size and alignment before the next.
  for (size_t size : sizes) {
    for (const Alignment& a : alignments) {
      for (const Candidate& c : candidates) {
        // The sum is zero only if both offsets are multiples of 16; the unaligned case gives 7 + 3
        // = 10 and skips the aligned kernels.
        if (c.needs_alignment && a.source_offset % 16 + a.destination_offset % 16 != 0) continue;
        // ReportRuns takes this name apart again, so the order of the parts and the slashes must
        // change in both places together.
        const std::string name = std::string(c.name) + "/" + a.name + "/" + std::to_string(size);
        benchmark::RegisterBenchmark(name.c_str(), Copy, c.copy, size, a.source_offset,
                                     a.destination_offset);
      }
    }
  }

  // Initialize removes the flags it knows from argv, so whatever remains afterwards is a mistyped
  // option and ends the program before anything is measured.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios(candidates);
  benchmark::Shutdown();
  return 0;
}
