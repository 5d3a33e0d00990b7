// Encoder objects on several threads at once share nothing: each thread's
// stream is the one its settings give on a thread alone, and with x264's own
// worker threads each stream still decodes to the clip.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "clip.h"
#include "parvenix.h"
#include "support/CodecCycle.h"

namespace {

constexpr int kWidth = 320, kHeight = 240, kFrames = 8;

TEST(EncoderThreads, FiveEncodersAtOnceEachGiveTheirOwnStream) {
  struct Job {
    int32_t type;
    int32_t flags;
    CodedFrames alone, together;
  };
  std::vector<Job> jobs = {
      {PX_CODEC_MPEG4_ENCODER, 0, {}, {}},
      {PX_CODEC_MPEG4_ENCODER, PX_FLAG_INTERLACED, {}, {}},
      {PX_CODEC_H264_ENCODER, 0, {}, {}},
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

  std::vector<uint8_t> original(px_clip_i420_bytes(kWidth, kHeight));
  px_clip_frame_i420(original.data(), kWidth, kHeight, kFrames - 1);
  for (const Job& job : jobs) {
    // x264's sliced threads may split a picture differently when the machine
    // is busy, so only streams of one thread each are compared byte for byte.
    if ((job.flags & PX_FLAG_AUTO_THREADS) == 0) {
      EXPECT_TRUE(job.together == job.alone) << "type " << job.type << ", flags " << job.flags;
    }
    const int32_t decoder =
        job.type == PX_CODEC_MPEG4_ENCODER ? PX_CODEC_MPEG4_DECODER : PX_CODEC_H264_DECODER;
    std::vector<uint8_t> last;
    EXPECT_EQ(DecodeFrames(decoder, job.together, kWidth, kHeight, &last), kFrames);
    ASSERT_EQ(last.size(), original.size());
    EXPECT_GT(px_clip_psnr(original.data(), last.data(), last.size()), 30.0)
        << "type " << job.type << ", flags " << job.flags;
  }
}

}  // namespace
