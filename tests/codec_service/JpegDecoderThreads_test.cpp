// JPEG decodes from several threads take turns under "jpeg_decoder_s": each
// gets its own picture, and failing decodes (whose error exit jumps back to
// the one process-wide recovery point) never land in another thread's decode.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "JpegTestImages.h"
#include "Library/SemaphoreLock.h"
#include "codec_service/JpegDecoder.h"
#include "parvenix.h"

namespace {

// Runs PX_DecodeJPEG from several threads and checks the lock that serialises it. Job holds a file
// with its reference decodes, which MakeJob prepares on the main thread before a decoding thread
// exists. The first test releases eight threads together and counts mismatches in an atomic; the
// second holds the semaphore itself and watches a decode wait. Both end by expecting the
// semaphore's state back at 1.
const char kFatal[] = "Fatal error occurs in the JPEG decoder library!\n";

struct Job {
  std::vector<uint8_t> file;
  int32_t format;
  int width;
  int height;
  // Indexed by the bool `fast`, so false picks element 0 and true element 1.
  std::vector<uint8_t> expected[2];  // accurate, fast
};

// `order` matters only for pixel format 1; with PX_PIXEL_YCBCR444 the reference is the library's
// YCbCr output as it stands. Calls must not overlap on one TempDir, since ClipJpeg writes the same
// two file names each time.
Job MakeJob(const TempDir& dir, int width, int height, const char* options, int32_t format,
            jpeg_test::Order order) {
  Job job{jpeg_test::ClipJpeg(dir, width, height, options), format, width, height, {}};
  for (bool fast : {false, true}) {
    job.expected[fast] = format == PX_PIXEL_YCBCR444
                             ? jpeg_test::LibjpegDecode(job.file, JCS_YCbCr, fast)
                             : jpeg_test::ExpectedFormat1(job.file, order, fast);
  }
  return job;
}

// ctest runs each test in a process of its own, so here the first decodes of
// the process start together and race to build the semaphore.
TEST(JpegDecodeThreads, EightThreadsDecodingAtOnceEachGetTheirOwnPicture) {
  TempDir dir;
  using jpeg_test::Order;
  const Job jobs[8] = {
      MakeJob(dir, 96, 64, "", PX_PIXEL_BGR24, Order::kBgr),
      MakeJob(dir, 64, 48, "-sample 2x1", PX_PIXEL_YCBCR444, Order::kBgr),
      MakeJob(dir, 37, 23, "-progressive", PX_PIXEL_BGR24, Order::kBgr),
      MakeJob(dir, 80, 40, "-grayscale", PX_PIXEL_BGR24, Order::kGreyThrice),
      MakeJob(dir, 48, 48, "-rgb", PX_PIXEL_BGR24, Order::kFileOrder),
      MakeJob(dir, 120, 72, "-restart 1 -sample 1x1", PX_PIXEL_BGR24, Order::kBgr),
      MakeJob(dir, 1, 1, "", PX_PIXEL_YCBCR444, Order::kBgr),
      MakeJob(dir, 160, 96, "-progressive -sample 1x1", PX_PIXEL_BGR24, Order::kBgr),
  };
  // No JPEG start marker, so a decode of these bytes ends in the fatal message.
  const std::vector<uint8_t> garbage(64, 0x42);
  constexpr int kRounds = 12;

  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::atomic<int> wrong{0};
  // Descriptor 2 belongs to the whole process, so one capture spans all threads: opened before
  // they start, finished after the joins.
  jpeg_test::StderrCapture capture(dir);
  std::vector<std::thread> threads;
  for (const Job& job : jobs) {
    // The pointer is copied into the closure because `job` goes out of scope while the thread
    // still runs; `jobs` itself outlives the joins.
    threads.emplace_back([&, job_pointer = &job] {
      const Job& mine = *job_pointer;
      ready.fetch_add(1);
      while (!go.load()) std::this_thread::yield();
      for (int round = 0; round < kRounds; ++round) {
        // Rounds 0 to 3 give accurate, fast, accurate bottom-up and fast bottom-up; twelve rounds
        // run each mix three times.
        const bool fast = round & 1, bottom_up = round & 2;
        std::vector<uint8_t> output(mine.expected[0].size());
        int32_t width = 0, height = 0;
        if (!PX_DecodeJPEG(mine.file.data(), static_cast<int32_t>(mine.file.size()), mine.format,
                           output.data(), static_cast<int32_t>(output.size()), &width, &height,
                           bottom_up, !fast) ||
            width != mine.width || height != mine.height)
          wrong.fetch_add(1);
        const size_t row_bytes = static_cast<size_t>(mine.width) * 3;
        const std::vector<uint8_t> expected =
            bottom_up ? jpeg_test::FlipRows(mine.expected[fast], row_bytes) : mine.expected[fast];
        if (output != expected) wrong.fetch_add(1);
        // The failing decode comes after the comparison, as it is handed the same output buffer.
        if (PX_DecodeJPEG(garbage.data(), static_cast<int32_t>(garbage.size()), PX_PIXEL_BGR24,
                          output.data(), static_cast<int32_t>(output.size()), nullptr, nullptr,
                          false, 1))
          wrong.fetch_add(1);
      }
    });
  }
  while (ready.load() < 8) std::this_thread::yield();
  go.store(true);
  for (std::thread& thread : threads) thread.join();
  const std::string messages = capture.Finish();

  EXPECT_EQ(wrong.load(), 0);
  std::string expected_messages;
  // 8 threads times 12 rounds is 96 messages. Comparing the whole text also catches messages that
  // were interleaved.
  for (int i = 0; i < 8 * kRounds; ++i) expected_messages += kFatal;
  EXPECT_EQ(messages, expected_messages);
  EXPECT_EQ(JpegDecoderSemaphore().state(), 1);
  EXPECT_STREQ(JpegDecoderSemaphore().name(), "jpeg_decoder_s");
}

TEST(JpegDecodeThreads, ADecodeWaitsWhileTheSemaphoreIsHeld) {
  TempDir dir;
  const Job job = MakeJob(dir, 40, 24, "", PX_PIXEL_BGR24, jpeg_test::Order::kBgr);
  std::atomic<bool> done{false};
  std::vector<uint8_t> output(job.expected[0].size());
  // Declared outside the block so that the join comes after `hold` is released; joining inside
  // would wait forever.
  std::thread decoder;
  {
    SemaphoreLock hold(&JpegDecoderSemaphore());
    decoder = std::thread([&] {
      EXPECT_TRUE(PX_DecodeJPEG(job.file.data(), static_cast<int32_t>(job.file.size()),
                                PX_PIXEL_BGR24, output.data(), static_cast<int32_t>(output.size()),
                                nullptr, nullptr, false, 1));
      done.store(true);
    });
    while (JpegDecoderSemaphore().state() != -1) std::this_thread::yield();
    // State -1 shows the decoder queued behind the holder; the pause then gives a decode that
    // failed to wait time to finish and set `done`.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done.load());
  }
  decoder.join();
  EXPECT_TRUE(done.load());
  EXPECT_EQ(output, job.expected[0]);
  EXPECT_EQ(JpegDecoderSemaphore().state(), 1);
}

}  // namespace
