// The fast copy: the kernel choice for each processor, the slot each copy
// takes, and every kernel against memcpy at every count and alignment, with
// guard bytes on both sides.
#include "Library/FastMemCopy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Library/FastMemCopyKernels.h"

namespace {

// Tests a copy routine that picks one of several kernels by count and alignment.
// ChooseFastMemCopyKernels turns processor feature bits into a table of four kernels;
// FastMemCopySlotFor picks a slot for each copy, and FastMemCopy runs it and returns the
// destination. Choice and dispatch are tested apart from the copying, the latter with recording
// kernels put into the shared table for one test. CopyBench then runs each kernel over random data
// and compares the result and its surroundings with what memcpy would leave.
constexpr uint32_t kMmx = 1u << 23;
constexpr uint32_t kSse = 1u << 25;
// Bits 23, 25 and 26 are where CPUID leaf 1 reports MMX, SSE and SSE2 in EDX.
constexpr uint32_t kSse2 = 1u << 26;

// Pairs a kernel with the name shown on failure. The alignment flag limits the offsets it is
// tested with, because an aligned SSE2 access off a 16-byte boundary faults.
struct NamedKernel {
  const char* name;
  MemCopyKernel kernel;
  bool needs_alignment;  // both pointers on a 16-byte boundary
};

// FastMemCopy takes a 32-bit count, so a lambda adapts it to the kernel signature and the
// dispatcher gets the same checks as the kernels. Without x86 kernels it is the only entry.
std::vector<NamedKernel> AllKernels() {
  std::vector<NamedKernel> kernels = {
      {"FastMemCopy",
       [](void* d, const void* s, size_t n) { return FastMemCopy(d, s, static_cast<int32_t>(n)); },
       false},
  };
#if PARVENIX_HAVE_X86_KERNELS
  kernels.push_back({"FastMemCopyMMX", FastMemCopyMMX, false});
  kernels.push_back({"FastMemCopySSE2Unaligned", FastMemCopySSE2Unaligned, false});
  kernels.push_back({"FastMemCopySSE2Aligned", FastMemCopySSE2Aligned, true});
  kernels.push_back({"FastMemCopySSE2StreamUnaligned", FastMemCopySSE2StreamUnaligned, false});
  kernels.push_back({"FastMemCopySSE2StreamAligned", FastMemCopySSE2StreamAligned, true});
#endif
  return kernels;
}

// A source and a destination area inside guarded blocks that start on a
// 64-byte boundary; each copy is checked byte for byte, guards included.
class CopyBench {
 public:
  static constexpr size_t kGuard = 64;

  // Each block has room for the largest count, two guards and up to 63 bytes lost to alignment.
  // The counts passed to Check must not exceed `largest`, or the accesses would leave the vectors.
  explicit CopyBench(size_t largest, uint32_t seed)
      : source_(largest + 3 * kGuard), destination_(largest + 3 * kGuard), reference_(largest + 3 * kGuard) {
    std::mt19937 random(seed);
    for (uint8_t& byte : source_) byte = static_cast<uint8_t>(random());
    // Setting the lowest bit makes each reference byte odd, so a stray zero written into a guard
    // is sure to differ.
    for (uint8_t& byte : reference_) byte = static_cast<uint8_t>(random() | 1);
  }

  // Copies `count` bytes from offset `from` to offset `to` (each below 64)
  // and checks the destination block against memcpy's result.
  ::testing::AssertionResult Check(MemCopyKernel kernel, size_t count, size_t from, size_t to) {
    uint8_t* destination_block = Align(destination_.data());
    const uint8_t* source_block = Align(source_.data());
    const size_t block = count + 2 * kGuard;
    // The destination first gets the reference pattern, so afterwards each byte outside the copied
    // range must still equal it.
    std::memcpy(destination_block, Align(reference_.data()), block);
    uint8_t* destination = destination_block + kGuard + to;
    const uint8_t* source = source_block + kGuard + from;
    void* result = kernel(destination, source, count);
    if (result != destination) return ::testing::AssertionFailure() << "wrong result pointer";
    const uint8_t* reference = Align(reference_.data());
    const size_t start = kGuard + to;
    // Three ranges are compared: the front guard with its offset, the copied bytes, and the rest.
    // The rest has 64 - `to` bytes, 49 for an offset of 15, which stays above zero because offsets
    // are below 64.
    if (std::memcmp(destination_block, reference, start) == 0 &&
        std::memcmp(destination, source, count) == 0 &&
        std::memcmp(destination + count, reference + start + count, block - start - count) == 0)
      return ::testing::AssertionSuccess();
    // Reached only after a mismatch, to find the first wrong byte. Its position is relative to the
    // destination start, so a negative number means a write in front of it.
    for (size_t i = 0; i < block; ++i) {
      const size_t offset = i;
      const bool inside = offset >= kGuard + to && offset < kGuard + to + count;
      const uint8_t expected = inside ? source[offset - kGuard - to] : reference[offset];
      if (destination_block[i] != expected)
        return ::testing::AssertionFailure()
               << "byte " << static_cast<long>(offset) - static_cast<long>(kGuard + to)
               << " from the destination start is " << int{destination_block[i]} << ", expected "
               << int{expected} << (inside ? "" : " (guard)");
    }
    return ::testing::AssertionSuccess();
  }

 private:
  static uint8_t* Align(uint8_t* pointer) {
    // The outer remainder keeps an aligned pointer in place: 64 - 0 becomes 0 and not 64. An
    // address 10 past a boundary moves on by 54.
    return pointer + ((64 - reinterpret_cast<uintptr_t>(pointer) % 64) % 64);
  }
  std::vector<uint8_t> source_;
  std::vector<uint8_t> destination_;
  std::vector<uint8_t> reference_;
};

TEST(FastMemCopyChoice, KernelsForEachProcessor) {
  struct Case {
    const char* processor;
    uint32_t edx;
    std::vector<MemCopyKernel> slots;
  };
  const std::vector<MemCopyKernel> platform(4, std::memcpy);
#if PARVENIX_HAVE_X86_KERNELS
  const std::vector<MemCopyKernel> sse2 = {FastMemCopySSE2Unaligned, FastMemCopySSE2Aligned,
                                           FastMemCopySSE2StreamUnaligned,
                                           FastMemCopySSE2StreamAligned};
  const std::vector<MemCopyKernel> mmx(4, FastMemCopyMMX);
#else
  const std::vector<MemCopyKernel> sse2 = platform;
  const std::vector<MemCopyKernel> mmx = platform;
#endif
  // SSE2 decides first, even without MMX; then MMX selects its kernel for all four slots. SSE
  // alone changes nothing and leaves memcpy.
  const std::vector<Case> cases = {
      {"neither", 0, platform},
      {"SSE only", kSse, platform},
      {"MMX only", kMmx, mmx},
      {"MMX and SSE", kMmx | kSse, mmx},
      {"SSE2 without MMX", kSse2, sse2},
      {"MMX, SSE and SSE2", kMmx | kSse | kSse2, sse2},
      {"every bit", 0xFFFFFFFFu, sse2},
      {"every bit but SSE2 and MMX", ~(kSse2 | kMmx), platform},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.processor);
    // Starting from null makes a slot that was left unfilled show up in the comparison.
    MemCopyKernel table[kFastMemCopySlots] = {nullptr, nullptr, nullptr, nullptr};
    ChooseFastMemCopyKernels(c.edx, table);
    EXPECT_EQ(std::vector<MemCopyKernel>(table, table + kFastMemCopySlots), c.slots);
  }
}

TEST(FastMemCopyChoice, TableWasFilledAtLoadForThisProcessor) {
  MemCopyKernel expected[kFastMemCopySlots];
  ChooseFastMemCopyKernels(ReadCpuFeaturesEdx(), expected);
  for (int32_t slot = 0; slot < kFastMemCopySlots; ++slot)
    EXPECT_EQ(FastMemCopyTable[slot], expected[slot]) << "slot " << slot;
#if PARVENIX_HAVE_X86_KERNELS
  // Every x86-64 processor has SSE2.
  if (sizeof(void*) == 8) {
    EXPECT_NE(ReadCpuFeaturesEdx() & kSse2, 0u);
  }
#endif
}

// Kernels that record which slot ran, installed in the table for one test.
int32_t last_slot = -2;
template <int32_t kSlot>
void* RecordingKernel(void* destination, const void* source, size_t count) {
  last_slot = kSlot;
  return std::memcpy(destination, source, count);
}

// The table is shared by the whole process, so the real kernels are saved and put back at the end
// of the scope; later tests would otherwise run the recording ones.
class ScopedRecordingTable {
 public:
  ScopedRecordingTable() {
    std::memcpy(saved_, FastMemCopyTable, sizeof saved_);
    FastMemCopyTable[0] = RecordingKernel<0>;
    FastMemCopyTable[1] = RecordingKernel<1>;
    FastMemCopyTable[2] = RecordingKernel<2>;
    FastMemCopyTable[3] = RecordingKernel<3>;
  }
  ~ScopedRecordingTable() { std::memcpy(FastMemCopyTable, saved_, sizeof saved_); }

 private:
  MemCopyKernel saved_[kFastMemCopySlots];
};

TEST(FastMemCopyDispatch, EachCopyTakesItsSlot) {
  // The arrays start on a 64-byte boundary, so the offsets in the cases alone decide the
  // alignment.
  alignas(64) static uint8_t source[512];
  alignas(64) static uint8_t destination[512];
  struct Case {
    const char* what;
    size_t destination_offset, source_offset;
    int32_t count;
    int32_t slot;
  };
  // The cases sit on both sides of the limit: 143 bytes go to the platform copy whatever the
  // alignment, 144 to a kernel. The aligned slot needs both pointers on 16 bytes; an equal
  // misalignment such as 7 and 7 is not enough.
  const std::vector<Case> cases = {
      {"count 0", 0, 0, 0, kFastMemCopyPlatform},
      {"143 bytes, both aligned", 0, 0, 143, kFastMemCopyPlatform},
      {"143 bytes, neither aligned", 3, 5, 143, kFastMemCopyPlatform},
      {"144 bytes, both aligned", 0, 0, 144, kFastMemCopyAligned},
      {"144 bytes, both on 16 but not 64", 16, 48, 144, kFastMemCopyAligned},
      {"144 bytes, destination aligned", 0, 1, 144, kFastMemCopyUnaligned},
      {"144 bytes, source aligned", 8, 0, 144, kFastMemCopyUnaligned},
      {"144 bytes, neither aligned", 15, 15, 144, kFastMemCopyUnaligned},
      {"300 bytes, both aligned", 32, 16, 300, kFastMemCopyAligned},
      {"300 bytes, same misalignment", 7, 7, 300, kFastMemCopyUnaligned},
  };
  ScopedRecordingTable recording;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uint8_t* to = destination + c.destination_offset;
    const uint8_t* from = source + c.source_offset;
    EXPECT_EQ(FastMemCopySlotFor(to, from, c.count), c.slot);
    // A platform copy runs no table kernel, so the value set here must survive it; a recording
    // kernel overwrites it with its own slot.
    last_slot = kFastMemCopyPlatform;
    EXPECT_EQ(FastMemCopy(to, from, c.count), to);
    EXPECT_EQ(last_slot, c.slot);
  }
}

TEST(FastMemCopyDispatch, CountZeroCopiesNothing) {
  EXPECT_EQ(FastMemCopy(nullptr, nullptr, 0), nullptr);
  uint8_t a = 1;
  const uint8_t b = 2;
  EXPECT_EQ(FastMemCopy(&a, &b, 0), &a);
  EXPECT_EQ(a, 1);
}

TEST(FastMemCopyKernels, EqualMemcpyForEveryCountAndAlignment) {
  constexpr size_t kLargestCount = 1040;
  // Each run uses new data, and the seed goes into the failure message so that a failing run can
  // be repeated.
  const uint32_t seed = std::random_device{}();
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  CopyBench bench(kLargestCount + 64, seed);
  for (const NamedKernel& k : AllKernels()) {
    SCOPED_TRACE(k.name);
    // The aligned kernels are only ever given both pointers on a 16-byte
    // boundary; they are tested at the offsets 0, 16 and 32 of each.
    const size_t step = k.needs_alignment ? 16 : 1;
    const size_t last = k.needs_alignment ? 32 : 15;
    // All combinations are tried: 1,041 counts with 256 offset pairs make 266,496 copies for an
    // unaligned kernel, and 9 pairs make 9,369 for an aligned one.
    for (size_t count = 0; count <= kLargestCount; ++count)
      for (size_t from = 0; from <= last; from += step)
        for (size_t to = 0; to <= last; to += step)
          ASSERT_TRUE(bench.Check(k.kernel, count, from, to))
              << "count " << count << ", source offset " << from << ", destination offset " << to;
  }
}

TEST(FastMemCopyKernels, EqualMemcpyForLargeCounts) {
  const uint32_t seed = std::random_device{}();
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  // The largest count must stay last, because back() sets the size of the bench. The odd additions
  // leave a remainder behind the whole blocks.
  const std::vector<size_t> counts = {4096, 65536 + 77, (1u << 20) + 13, (8u << 20) + 129};
  CopyBench bench(counts.back() + 64, seed);
  for (const NamedKernel& k : AllKernels()) {
    SCOPED_TRACE(k.name);
    for (size_t count : counts) {
      if (k.needs_alignment) {
        ASSERT_TRUE(bench.Check(k.kernel, count, 0, 0)) << count;
        ASSERT_TRUE(bench.Check(k.kernel, count, 16, 48)) << count;
      } else {
        ASSERT_TRUE(bench.Check(k.kernel, count, 0, 0)) << count;
        ASSERT_TRUE(bench.Check(k.kernel, count, 1, 0)) << count;
        ASSERT_TRUE(bench.Check(k.kernel, count, 0, 1)) << count;
        ASSERT_TRUE(bench.Check(k.kernel, count, 15, 9)) << count;
      }
    }
  }
}

#if PARVENIX_HAVE_X86_KERNELS && (defined(__x86_64__) || defined(__i386__))
// The x87 tag word: 0xFFFF when every register is empty, as it must be after
// MMX code that ended with EMMS.
uint16_t X87TagWord() {
  // Matches the 28-byte layout that fnstenv stores in 32-bit and 64-bit code: six 16-bit words,
  // then four 32-bit ones. A changed field order would read the wrong word as the tag.
  struct {
    uint16_t control, unused0, status, unused1, tag, unused2;
    uint32_t rest[4];
  } environment;
  __asm__ __volatile__("fnstenv %0" : "=m"(environment));
  // fnstenv masks the exceptions; load the environment back unchanged.
  __asm__ __volatile__("fldenv %0" : : "m"(environment));
  return environment.tag;
}

TEST(FastMemCopyKernels, MmxKernelLeavesTheFloatingPointStateClean) {
  std::vector<uint8_t> source(4096, 9);
  std::vector<uint8_t> destination(4096);
  // The registers must be empty beforehand, or a later mismatch could not be blamed on the kernel.
  ASSERT_EQ(X87TagWord(), 0xFFFF);
  for (size_t count : {72u, 200u, 4096u}) {
    FastMemCopyMMX(destination.data(), source.data(), count);
    EXPECT_EQ(X87TagWord(), 0xFFFF) << count;
  }
  // And x87 arithmetic still works.
  volatile long double x = 1.5L;
  EXPECT_EQ(static_cast<double>(x * 2.0L), 3.0);
}
#endif

}  // namespace
