// Streams from our own encoder and from ffmpeg's libx264 through the type-1
// decoder: the pictures that come out are ffmpeg's decode of the same stream,
// in the output format's byte rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "colour_conversion/ColorConvert.h"
#include "colour_conversion/YCbCr420ToBGR24Scalar.h"
#include "colour_conversion/YCbCr420ToYUY2Scalar.h"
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
  const char* pix_fmt;  // as coded and as ffmpeg decodes it, without conversion
  const char* x264;     // ffmpeg's libx264 arguments; null: our own encoder
  int32_t flags;        // our encoder's flags and options (level 4, quality 80)
  const char* options;
  bool reorders;        // B-frames: the first pictures come out of later calls
};

const StreamCase kStreams[] = {
    {"ours_baseline", 176, 144, 10, "yuv420p", nullptr, 0, "", false},
    {"ours_interlaced", 176, 144, 8, "yuv420p", nullptr, PX_FLAG_INTERLACED, "", false},
    {"ours_high_bitrate", 96, 64, 8, "yuv420p", nullptr, PX_FLAG_BITRATE, "--profile high",
     false},
    {"baseline", 176, 144, 10, "yuv420p", "-profile:v baseline", 0, nullptr, false},
    {"baseline_slices", 176, 144, 6, "yuv420p", "-profile:v baseline -x264-params slices=3", 0,
     nullptr, false},
    {"high_bframes", 176, 144, 14, "yuv420p", "-profile:v high -bf 3", 0, nullptr, true},
    {"high_cropped", 200, 120, 8, "yuv420p", "-profile:v high -tune zerolatency", 0, nullptr,
     false},
    {"full_range", 96, 64, 6, "yuvj420p", "-profile:v high -tune zerolatency", 0, nullptr, false},
};
constexpr size_t kStreamCount = sizeof kStreams / sizeof kStreams[0];

// One picture of ffmpeg's decode laid out as libavcodec keeps its planes:
// starts and steps on 64-byte boundaries, so that a conversion sees the same
// alignment as it does inside the decoder.
struct ReferencePlanes {
  ReferencePlanes(const uint8_t* i420, int w, int h) {
    steps[0] = (w + 63) / 64 * 64;
    steps[1] = steps[2] = (w / 2 + 63) / 64 * 64;
    const uint8_t* from = i420;
    for (int p = 0; p < 3; ++p) {
      const int rows = p == 0 ? h : h / 2, bytes = p == 0 ? w : w / 2;
      buffers[p] = std::make_unique<OffsetBuffer>(static_cast<size_t>(steps[p]) * rows, 0, 0);
      for (int r = 0; r < rows; ++r, from += bytes)
        std::memcpy(buffers[p]->data() + static_cast<size_t>(r) * steps[p], from, bytes);
      planes[p] = buffers[p]->data();
    }
  }
  int32_t steps[3];
  const uint8_t* planes[3];
  std::unique_ptr<OffsetBuffer> buffers[3];
};

// The streams and ffmpeg's decode of each, made once per test program.
class StreamsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!HaveFfmpeg()) return;
    dir_ = new TempDir();
    streams_ = new std::vector<H264TestStream>(kStreamCount);
    references_ = new std::vector<std::vector<uint8_t>>(kStreamCount);
    for (size_t i = 0; i < kStreamCount; ++i) {
      const StreamCase& c = kStreams[i];
      H264TestStream& s = (*streams_)[i];
      const bool made =
          c.x264 != nullptr
              ? EncodeClipWithLibx264(dir_->path(), c.name, c.width, c.height, c.frames,
                                      c.pix_fmt, c.x264, &s)
              : EncodeClipWithLibrary(dir_->path(), c.name, c.width, c.height, c.frames, 80, 4,
                                      c.flags, c.options, &s);
      if (made) (*references_)[i] = FfmpegDecodeH264(s.file, c.pix_fmt);
    }
  }
  static void TearDownTestSuite() {
    delete references_;
    delete streams_;
    delete dir_;
    references_ = nullptr;
    streams_ = nullptr;
    dir_ = nullptr;
  }
  void SetUp() override {
    if (streams_ == nullptr) GTEST_SKIP() << "ffmpeg not found";
  }

  // ffmpeg's picture `index` of stream `i` as one I420 block.
  static const uint8_t* Reference(size_t i, size_t index) {
    const StreamCase& c = kStreams[i];
    return (*references_)[i].data() + DecodedPictureBytes(c.width, c.height, PX_PIXEL_I420) * index;
  }

  // Checks the run's shape for stream `i`: a stream without B-frames gives
  // its picture in the call of its own frame, one with B-frames only holds
  // pictures back at the start. Returns false when the stream is missing.
  static bool ExpectShape(size_t i, const DecodeRun& run) {
    const StreamCase& c = kStreams[i];
    const H264TestStream& s = (*streams_)[i];
    const size_t picture = DecodedPictureBytes(c.width, c.height, PX_PIXEL_I420);
    EXPECT_EQ(s.units.size(), static_cast<size_t>(c.frames)) << c.name;
    EXPECT_EQ((*references_)[i].size(), picture * static_cast<size_t>(c.frames)) << c.name;
    if (s.units.size() != static_cast<size_t>(c.frames) ||
        (*references_)[i].size() != picture * static_cast<size_t>(c.frames))
      return false;
    size_t held = 0;
    while (held < run.results.size() && !run.results[held]) ++held;
    for (size_t f = held; f < run.results.size(); ++f)
      EXPECT_TRUE(run.results[f]) << c.name << " frame " << f;
    if (c.reorders) {
      EXPECT_GT(held, 0u) << c.name;
      EXPECT_LE(held, 3u) << c.name;
    } else {
      EXPECT_EQ(held, 0u) << c.name;
    }
    EXPECT_TRUE(run.guard_intact) << c.name;
    EXPECT_TRUE(run.untouched_on_false) << c.name;
    return true;
  }

  static TempDir* dir_;
  static std::vector<H264TestStream>* streams_;
  static std::vector<std::vector<uint8_t>>* references_;
};

TempDir* StreamsTest::dir_ = nullptr;
std::vector<H264TestStream>* StreamsTest::streams_ = nullptr;
std::vector<std::vector<uint8_t>>* StreamsTest::references_ = nullptr;

TEST_F(StreamsTest, I420IsFfmpegsDecodeByteForByte) {
  for (size_t i = 0; i < kStreamCount; ++i) {
    const StreamCase& c = kStreams[i];
    const DecodeRun run = DecodeWithLibrary((*streams_)[i].units, c.width, c.height, PX_PIXEL_I420);
    if (!ExpectShape(i, run)) continue;
    const size_t bytes = DecodedPictureBytes(c.width, c.height, PX_PIXEL_I420);
    for (size_t p = 0; p < run.pictures.size(); ++p)
      EXPECT_TRUE(std::equal(run.pictures[p].begin(), run.pictures[p].end(), Reference(i, p)))
          << c.name << " picture " << p;
    EXPECT_EQ(run.pictures.empty() ? 0 : run.pictures[0].size(), bytes);
  }
}

// YUY2 only moves bytes: Y0, Cb, Y1, Cr, each chroma row serving two rows.
TEST_F(StreamsTest, Yuy2IsTheByteRuleOnFfmpegsDecode) {
  for (size_t i = 0; i < kStreamCount; ++i) {
    const StreamCase& c = kStreams[i];
    const DecodeRun run = DecodeWithLibrary((*streams_)[i].units, c.width, c.height, PX_PIXEL_YUY2);
    if (!ExpectShape(i, run)) continue;
    for (size_t p = 0; p < run.pictures.size(); ++p) {
      const ReferencePlanes ref(Reference(i, p), c.width, c.height);
      const uint8_t* const planes[3] = {ref.planes[0], ref.planes[2], ref.planes[1]};
      const int32_t steps[3] = {ref.steps[0], ref.steps[2], ref.steps[1]};
      std::vector<uint8_t> expected(DecodedPictureBytes(c.width, c.height, PX_PIXEL_YUY2));
      ASSERT_EQ(ConvertYCbCr420ToYUY2Scalar(planes, steps, expected.data(), 2 * c.width, c.width,
                                            c.height),
                StatusOk);
      EXPECT_EQ(run.pictures[p], expected) << c.name << " picture " << p;
    }
  }
}

// BGR24's bytes depend on the processor level and on the alignment of the
// planes, the output and the steps: every level up to the one chosen at load,
// with the output on a 64-byte boundary and one byte off it, gives the
// reference rule's bytes for that level and alignment.
TEST_F(StreamsTest, Bgr24IsTheFormOfTheLevelAndAlignmentInForce) {
  const int32_t at_load = CpuDispatchLevel;
  for (int32_t level = 0; level <= at_load; ++level) {
    CpuDispatchLevel = level;
    for (size_t offset : {0, 1}) {
      for (size_t i = 0; i < kStreamCount; ++i) {
        const StreamCase& c = kStreams[i];
        const DecodeRun run =
            DecodeWithLibrary((*streams_)[i].units, c.width, c.height, PX_PIXEL_BGR24, offset);
        if (!ExpectShape(i, run)) continue;
        const size_t bytes = DecodedPictureBytes(c.width, c.height, PX_PIXEL_BGR24);
        for (size_t p = 0; p < run.pictures.size(); ++p) {
          const ReferencePlanes ref(Reference(i, p), c.width, c.height);
          OffsetBuffer expected(bytes, offset);
          ASSERT_EQ(ConvertYCbCr420ToBGR24Scalar(ref.planes, ref.steps, expected.data(),
                                                 3 * c.width, c.width, c.height, level),
                    StatusOk);
          EXPECT_TRUE(std::equal(run.pictures[p].begin(), run.pictures[p].end(), expected.data()))
              << c.name << " picture " << p << " level " << level << " offset " << offset;
        }
      }
    }
  }
  CpuDispatchLevel = at_load;
}

}  // namespace
