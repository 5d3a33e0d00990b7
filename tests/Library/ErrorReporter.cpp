// The error reporter and its out-of-memory handler, through the library's own
// allocations: the line in the exception log of the load-time directory, the
// allocation and the exported call failing, the process going on, and the
// host's own allocations untouched. This program runs in a directory of its
// own, which is the current directory at load, so the exception log object
// writes there; its tests take turns on that file.
#include "Library/ErrorReporter.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "H264Decoder/H264Decoder.h"
#include "Library/Allocation.h"
#include "Library/DebugTrace.h"
#include "Library/StartupObjects.h"
#include "codec_service/EncoderObject.h"
#include "codec_service/Mpeg4Decoder.h"
#include "parvenix.h"
#include "support/ErrorExitCheck.h"
#include "support/ExceptionLog.h"
#include "support/Files.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PX_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PX_TEST_ASAN 1
#endif

namespace {

std::string MemoryLine(uint64_t bytes) {
  return "Memory not enough when allocating " + std::to_string(bytes) + " bytes of memory!";
}

std::vector<std::string> traced;
void Record(const char* text) { traced.push_back(text); }

// A receiver for the scope of a test.
class ScopedTraceSink {
 public:
  explicit ScopedTraceSink(TraceReceiver sink) { TraceSink = sink; }
  ~ScopedTraceSink() { TraceSink = nullptr; }
  ScopedTraceSink(const ScopedTraceSink&) = delete;
  ScopedTraceSink& operator=(const ScopedTraceSink&) = delete;
};

class ErrorReporterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::remove("ExceptionLog.txt");
    traced.clear();
    from_ = StampClockNow();
  }
  void TearDown() override {
    FailNextAllocations(0);
    std::remove("ExceptionLog.txt");
  }
  ::testing::AssertionResult LogHoldsStamped(const std::vector<std::string>& texts) {
    std::vector<LogLine> lines;
    for (const std::string& text : texts) lines.push_back(Stamped(text));
    return LogHolds(".", lines, from_);
  }

  std::time_t from_ = 0;
};

TEST_F(ErrorReporterTest, ExportedCallsFailWithTheLineOfTheirAllocation) {
  struct Case {
    const char* name;
    uint64_t bytes;
    bool (*fails)();
  };
  const Case cases[] = {
      {"MPEG-4 decoder object", sizeof(Mpeg4Decoder),
       [] { return PX_CreateObject(PX_CODEC_MPEG4_DECODER, 0) == nullptr; }},
      {"H.264 decoder object", sizeof(H264Decoder),
       [] { return PX_CreateObject(PX_CODEC_H264_DECODER, 0) == nullptr; }},
      {"encoder object", sizeof(EncoderObject),
       [] { return PX_CreateObject(PX_CODEC_MPEG4_ENCODER, 0) == nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    FailNextAllocations(1);
    EXPECT_TRUE(c.fails());
    EXPECT_TRUE(LogHoldsStamped({MemoryLine(c.bytes)}));
  }
  // The process goes on, and the next allocation succeeds.
  void* decoder = PX_CreateObject(PX_CODEC_MPEG4_DECODER, 0);
  EXPECT_NE(decoder, nullptr);
  PX_DestroyObject(decoder, PX_CODEC_MPEG4_DECODER);
}

TEST_F(ErrorReporterTest, FrameWhoseInputBufferCannotBeAllocatedFails) {
  void* decoder = PX_CreateObject(PX_CODEC_H264_DECODER, 0);
  ASSERT_TRUE(PX_Decoder_InitDecoder(decoder, PX_CODEC_H264_DECODER, 64, 48, PX_PIXEL_I420));
  std::vector<uint8_t> frame(100, 0), picture(64 * 48 * 3 / 2);
  FailNextAllocations(1);
  EXPECT_FALSE(PX_Decoder_DecodeVideoFrame(decoder, PX_CODEC_H264_DECODER, frame.data(), 100,
                                           picture.data(), false, 0));
  PX_Decoder_ExitDecoder(decoder, PX_CODEC_H264_DECODER);
  PX_DestroyObject(decoder, PX_CODEC_H264_DECODER);
  // The frame, the growth beyond it and the 31 bytes of the alignment.
  EXPECT_TRUE(LogHoldsStamped({MemoryLine(100 + 32784 + 31)}));
}

TEST_F(ErrorReporterTest, HandlerReportsTheCountAndGivesUp) {
  EXPECT_EQ(OnOutOfMemory(100), 0);
  EXPECT_EQ(OutOfMemoryFlag.load(), 1);
  FailNextAllocations(1);
  EXPECT_EQ(LibraryAllocate(4000000000u), nullptr);
  EXPECT_TRUE(LogHoldsStamped({MemoryLine(100), MemoryLine(4000000000u)}));
}

TEST_F(ErrorReporterTest, PercentSignsReachTheLogUnchanged) {
  ScopedTraceSink sink(Record);
  EXPECT_TRUE(ReportError("%s", "100% of %d and %s"));
  EXPECT_TRUE(LogHoldsStamped({"100% of %d and %s"}));
  EXPECT_EQ(traced, std::vector<std::string>{"100% of %d and %s\n"});
}

TEST_F(ErrorReporterTest, LongMessageIsCutOnItsWay) {
  ScopedTraceSink sink(Record);
  const std::string message(2000, 'm');
  EXPECT_TRUE(ReportError("%s", message.c_str()));
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_EQ(traced[0], std::string(1023, 'm') + "\n");
  // AppendLine cuts the stamped line to 1,023 characters, newline and all.
  EXPECT_TRUE(LogHolds(".", {LogLine{true, std::string(1023 - 22, 'm'), false}}, from_));
}

TEST_F(ErrorReporterTest, TwoThreadsAtOnceWriteWholeLines) {
  constexpr int kEach = 100;
  std::thread first([] {
    for (int i = 0; i < kEach; ++i) OnOutOfMemory(111111);
  });
  std::thread second([] {
    for (int i = 0; i < kEach; ++i) OnOutOfMemory(2222222);
  });
  first.join();
  second.join();
  const std::vector<std::string> lines = ExceptionLogLines(".");
  ASSERT_EQ(lines.size(), 2u * kEach);
  int firsts = 0;
  for (const std::string& line : lines) {
    ASSERT_GT(line.size(), 22u);
    const std::string text = line.substr(22);
    ASSERT_TRUE(text == MemoryLine(111111) || text == MemoryLine(2222222)) << line;
    firsts += text == MemoryLine(111111) ? 1 : 0;
  }
  EXPECT_EQ(firsts, kEach);
}

bool nested_allocation_failed = false;
void AllocateInsideTheReport(const char*) {
  FailNextAllocations(1);
  nested_allocation_failed = LibraryAllocate(77) == nullptr;
}

TEST_F(ErrorReporterTest, FailureInsideShowErrorEndsWithoutWaitOrSecondReport) {
  ScopedTraceSink sink(AllocateInsideTheReport);
  nested_allocation_failed = false;
  EXPECT_TRUE(ReportError("outer"));
  EXPECT_TRUE(nested_allocation_failed);
  EXPECT_TRUE(LogHoldsStamped({"outer"}));
  EXPECT_EQ(ErrorReporter::ClassSemaphore()->state(), 1);
}

TEST_F(ErrorReporterTest, TraceReachesOnlyItsReceiver) {
  EXPECT_TRUE(TraceMessage("only traced"));
  TraceText(std::string(600, 't').c_str());
  {
    ScopedTraceSink sink(Record);
    EXPECT_TRUE(MessageHandlers[0]("row 0"));
    EXPECT_TRUE(MessageHandlers[1]("row 1"));
    TraceText(std::string(600, 't').c_str());
    TraceText(std::string(510, 'u').c_str());
  }
  EXPECT_EQ(traced, (std::vector<std::string>{"row 0\n", "row 1\n", std::string(600, 't'),
                                              std::string(510, 'u')}));
  EXPECT_FALSE(FileExists("ExceptionLog.txt"));
  EXPECT_FALSE(FileExists("EventLog.txt"));
  EXPECT_EQ(debug_trace_s->state(), 1);
  EXPECT_EQ(r_trace_s->state(), 1);
}

TEST_F(ErrorReporterTest, HostAllocationsKeepTheirOwnBehaviour) {
  EXPECT_EQ(std::get_new_handler(), nullptr);
#if !defined(PX_TEST_ASAN)
  // The sanitizer's allocator ends the process on such a request instead.
  const size_t huge = SIZE_MAX / 2;
  EXPECT_THROW((void)::operator new(huge), std::bad_alloc);
  EXPECT_EQ(std::malloc(huge), nullptr);
#endif
  EXPECT_FALSE(FileExists("ExceptionLog.txt"));
}

using ErrorReporterDeathTest = ErrorReporterTest;

TEST_F(ErrorReporterDeathTest, FailureAfterTheReporterIsDestroyedIsAProgramBug) {
  ExpectProgramBugAt("src/Library/ErrorReporter.cpp", "ClassSemaphore() == nullptr", [] {
    ErrorReporterObject.Destroy();
    FailNextAllocations(1);
    (void)LibraryAllocate(10);
  });
}

#if !defined(PX_TEST_ASAN)
// Real exhaustion: an address-space limit in a child leaves room for small
// allocations only. A frame of 1 GiB makes the H.264 decoder grow its input
// buffer by that much; the host's own allocation of the same size then fails
// as it would without the library.
constexpr int32_t kHugeFrame = 1 << 30;

// Exits with 0 when every step went as it should, else with the step's number.
[[noreturn]] void ExhaustAndExit() {
  PrepareExitingChild();
  void* decoder = PX_CreateObject(PX_CODEC_H264_DECODER, 0);
  if (!PX_Decoder_InitDecoder(decoder, PX_CODEC_H264_DECODER, 64, 48, PX_PIXEL_I420)) std::exit(2);
  long pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  const rlim_t in_use = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
  const rlimit limit{in_use + (rlim_t{256} << 20), in_use + (rlim_t{256} << 20)};
  if (setrlimit(RLIMIT_AS, &limit) != 0) std::exit(3);
  std::vector<uint8_t> frame(100, 0), picture(64 * 48 * 3 / 2);
  if (PX_Decoder_DecodeVideoFrame(decoder, PX_CODEC_H264_DECODER, frame.data(), kHugeFrame,
                                  picture.data(), false, 0))
    std::exit(4);
  bool host_failed = false;
  try {
    (void)::operator new(static_cast<size_t>(kHugeFrame));
  } catch (const std::bad_alloc&) {
    host_failed = true;
  }
  if (!host_failed || std::malloc(static_cast<size_t>(kHugeFrame)) != nullptr) std::exit(5);
  // Going on: a small object is still there to be had.
  std::exit(PX_CreateObject(PX_CODEC_MPEG4_DECODER, 0) != nullptr ? 0 : 6);
}

TEST_F(ErrorReporterDeathTest, RealExhaustionReportsFailsAndGoesOn) {
  EXPECT_EXIT(ExhaustAndExit(), ::testing::ExitedWithCode(0), "");
  EXPECT_TRUE(LogHoldsStamped({MemoryLine(uint64_t{kHugeFrame} + 32784 + 31)}));
}
#endif

}  // namespace
