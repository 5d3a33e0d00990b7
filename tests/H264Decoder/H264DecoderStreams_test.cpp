// Streams from libx264 through the type-1 decoder: the pictures that come out
// are ffmpeg's decode of the same stream, in the output format's byte rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parvenix.h"
#include "support/Ffmpeg.h"
#include "support/H264DecodeStreams.h"
#include "support/TempDir.h"

namespace {

struct StreamCase {
  const char* name;
  int width;
  int height;
  int frames;
  const char* pix_fmt;  // coded by libx264 and decoded by ffmpeg
  const char* x264;
  bool reorders;        // B-frames: the first pictures come out of later calls
};

const StreamCase kStreams[] = {
    {"baseline", 176, 144, 12, "yuv420p", "-profile:v baseline", false},
    {"baseline_slices", 176, 144, 6, "yuv420p", "-profile:v baseline -x264-params slices=3", false},
    {"high_bframes", 176, 144, 14, "yuv420p", "-profile:v high -bf 3", true},
    {"high_cropped", 200, 120, 8, "yuv420p", "-profile:v high -tune zerolatency", false},
    {"full_range", 96, 64, 6, "yuvj420p", "-profile:v high -tune zerolatency", false},
};

class StreamsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg not found";
  }
  TempDir dir_;
};

// The run's pictures are ffmpeg's first pictures; a stream without B-frames
// gives its picture in the call of its own frame, one with B-frames only
// holds pictures back at the start.
void ExpectPicturesOf(const StreamCase& c, const DecodeRun& run,
                      const std::vector<uint8_t>& reference, size_t picture) {
  ASSERT_EQ(run.results.size(), static_cast<size_t>(c.frames));
  ASSERT_EQ(reference.size(), picture * static_cast<size_t>(c.frames)) << c.name;
  size_t held = 0;
  while (held < run.results.size() && !run.results[held]) ++held;
  for (size_t i = held; i < run.results.size(); ++i) EXPECT_TRUE(run.results[i]) << c.name << " frame " << i;
  if (c.reorders) {
    EXPECT_GT(held, 0u) << c.name;
    EXPECT_LE(held, 3u) << c.name;
  } else {
    EXPECT_EQ(held, 0u) << c.name;
  }
  for (size_t i = 0; i < run.pictures.size(); ++i) {
    const bool same = std::equal(run.pictures[i].begin(), run.pictures[i].end(),
                                 reference.begin() + static_cast<std::ptrdiff_t>(picture * i));
    EXPECT_TRUE(same) << c.name << " picture " << i;
  }
  EXPECT_TRUE(run.guard_intact) << c.name;
  EXPECT_TRUE(run.untouched_on_false) << c.name;
}

TEST_F(StreamsTest, I420IsFfmpegsDecodeByteForByte) {
  for (const StreamCase& c : kStreams) {
    H264TestStream stream;
    ASSERT_TRUE(EncodeClipWithLibx264(dir_.path(), c.name, c.width, c.height, c.frames,
                                      c.pix_fmt, c.x264, &stream));
    ASSERT_EQ(stream.units.size(), static_cast<size_t>(c.frames)) << c.name;
    const std::vector<uint8_t> reference = FfmpegDecodeH264(stream.file, c.pix_fmt);
    const DecodeRun run = DecodeWithLibrary(stream.units, c.width, c.height, PX_PIXEL_I420);
    ExpectPicturesOf(c, run, reference, DecodedPictureBytes(c.width, c.height, PX_PIXEL_I420));
  }
}

}  // namespace
