// Encoder objects on several threads at once share nothing: each thread's
// stream is the one its settings give on a thread alone, also while x264 runs
// worker threads of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "parvenix.h"
#include "support/CodecCycle.h"

namespace {

constexpr int kWidth = 320, kHeight = 240, kFrames = 8;

TEST(EncoderThreads, FourEncodersAtOnceGiveTheStreamsOfOneThread) {
  struct Job {
    int32_t type;
    int32_t flags;
    CodedFrames alone, together;
  };
  std::vector<Job> jobs = {{PX_CODEC_MPEG4_ENCODER, 0, {}, {}},
                           {PX_CODEC_MPEG4_ENCODER, PX_FLAG_INTERLACED, {}, {}},
                           {PX_CODEC_H264_ENCODER, PX_FLAG_AUTO_THREADS, {}, {}},
                           {PX_CODEC_H264_ENCODER, PX_FLAG_AUTO_THREADS | PX_FLAG_INTERLACED, {}, {}}};
  for (Job& job : jobs) {
    job.alone = EncodeClipFrames(job.type, kWidth, kHeight, kFrames, job.flags);
    ASSERT_EQ(job.alone.size(), static_cast<size_t>(kFrames));
  }
  std::atomic<size_t> ready{0};
  std::vector<std::thread> threads;
  for (Job& job : jobs) {
    threads.emplace_back([&ready, &jobs, &job] {
      ready.fetch_add(1);
      while (ready.load() < jobs.size()) std::this_thread::yield();
      job.together = EncodeClipFrames(job.type, kWidth, kHeight, kFrames, job.flags);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const Job& job : jobs) {
    EXPECT_EQ(job.together, job.alone) << "type " << job.type << ", flags " << job.flags;
    const int32_t decoder =
        job.type == PX_CODEC_MPEG4_ENCODER ? PX_CODEC_MPEG4_DECODER : PX_CODEC_H264_DECODER;
    EXPECT_EQ(DecodeFrames(decoder, job.together, kWidth, kHeight), kFrames);
  }
}

}  // namespace
