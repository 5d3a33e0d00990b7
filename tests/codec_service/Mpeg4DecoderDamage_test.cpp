// Bad arguments, streams of another picture size and damaged frames: the
// decoder answers false or with a picture, and never writes outside the
// host's picture (guard bytes on both sides) or reads outside the frame.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Library/Tools.h"
#include "parvenix.h"
#include "support/Ffmpeg.h"
#include "support/Files.h"
#include "support/Mpeg4Frames.h"
#include "support/OpenMpeg4Decoder.h"
#include "support/TempDir.h"

namespace {

constexpr size_t kGuard = 256;
constexpr uint8_t kGuardByte = 0xa5;

// The host's picture buffer with guard bytes before and after it.
class GuardedPicture {
 public:
  explicit GuardedPicture(size_t bytes) : bytes_(bytes), memory_(bytes + 2 * kGuard, kGuardByte) {}
  uint8_t* data() { return memory_.data() + kGuard; }
  std::vector<uint8_t> picture() const {
    return {memory_.begin() + kGuard, memory_.begin() + static_cast<long>(kGuard + bytes_)};
  }
  bool GuardsIntact() const {
    for (size_t i = 0; i < kGuard; ++i)
      if (memory_[i] != kGuardByte || memory_[kGuard + bytes_ + i] != kGuardByte) return false;
    return true;
  }
  bool Untouched() const {
    for (uint8_t byte : memory_)
      if (byte != kGuardByte) return false;
    return true;
  }

 private:
  size_t bytes_;
  std::vector<uint8_t> memory_;
};

// The bytes of one decoded picture: the library's pixel-size table.
size_t PictureBytes(int32_t format, int width, int height) {
  return static_cast<size_t>(PixelBytes(width * height, format));
}

// The clip at width x height encoded by ffmpeg's mpeg4 encoder, one frame per entry.
std::vector<std::vector<uint8_t>> ClipFrames(int width, int height, int frames,
                                             const std::string& options = "-q:v 4 -g 6") {
  TempDir dir;
  if (!FfmpegEncodeMpeg4(ClipI420(width, height, frames), width, height, "mpeg4", options,
                         dir.File("s.m4v")))
    return {};
  return SplitMpeg4Frames(ReadFileBytes(dir.File("s.m4v")));
}

const int32_t kFormats[] = {PX_PIXEL_RGB555, PX_PIXEL_BGR24, PX_PIXEL_YUY2, PX_PIXEL_I420};

class Mpeg4Damage : public testing::Test {
 protected:
  void SetUp() override {
    if (!HaveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  }
};

TEST_F(Mpeg4Damage, BadArgumentsReturnFalseAndReadNothing) {
  const auto frames = ClipFrames(64, 48, 3);
  ASSERT_EQ(frames.size(), 3u);
  OpenMpeg4Decoder decoder(64, 48, PX_PIXEL_I420);
  ASSERT_TRUE(decoder.opened());
  GuardedPicture output(PictureBytes(PX_PIXEL_I420, 64, 48));
  const uint8_t one_byte = 0;
  // One byte of data: a length that would read past it must never be used.
  EXPECT_FALSE(decoder.Decode(&one_byte, -1, output.data()));
  EXPECT_FALSE(decoder.Decode(&one_byte, INT32_MIN, output.data()));
  EXPECT_FALSE(decoder.Decode(nullptr, 1, output.data()));
  EXPECT_FALSE(decoder.Decode(nullptr, INT32_MAX, output.data()));
  EXPECT_TRUE(output.Untouched());
  // A null output is refused before the frame is decoded, so the stream is not lost.
  EXPECT_FALSE(decoder.Decode(frames[0], nullptr));
  for (const auto& frame : frames) EXPECT_TRUE(decoder.Decode(frame, output.data()));
  // After a picture, the refusals still write nothing.
  GuardedPicture again(PictureBytes(PX_PIXEL_I420, 64, 48));
  EXPECT_FALSE(decoder.Decode(&one_byte, -1, again.data()));
  EXPECT_FALSE(decoder.Decode(nullptr, 100, again.data()));
  EXPECT_TRUE(again.Untouched());
}

TEST_F(Mpeg4Damage, StreamOfAnotherPictureSizeReturnsFalseAndWritesNothing) {
  const auto small = ClipFrames(64, 48, 8);
  const auto large = ClipFrames(128, 96, 8);
  ASSERT_EQ(small.size(), 8u);
  ASSERT_EQ(large.size(), 8u);
  const struct {
    int width, height;
    const std::vector<std::vector<uint8_t>>* other;
    const std::vector<std::vector<uint8_t>>* own;
  } cases[] = {{64, 48, &large, &small}, {128, 96, &small, &large}};
  for (const auto& c : cases) {
    for (int32_t format : kFormats) {
      OpenMpeg4Decoder decoder(c.width, c.height, format);
      ASSERT_TRUE(decoder.opened());
      GuardedPicture output(PictureBytes(format, c.width, c.height));
      for (size_t i = 0; i < c.other->size(); ++i)
        EXPECT_FALSE(decoder.Decode((*c.other)[i], output.data()))
            << c.width << "x" << c.height << " format " << format << " frame " << i;
      EXPECT_TRUE(output.Untouched()) << c.width << "x" << c.height << " format " << format;
      // A stream of the initialised size decodes again from its first frame.
      for (size_t i = 0; i < c.own->size(); ++i)
        EXPECT_TRUE(decoder.Decode((*c.own)[i], output.data()))
            << c.width << "x" << c.height << " format " << format << " frame " << i;
      EXPECT_TRUE(output.GuardsIntact());
      // And another switch is refused again, without touching the last picture.
      const std::vector<uint8_t> last = output.picture();
      EXPECT_FALSE(decoder.Decode((*c.other)[0], output.data()));
      EXPECT_FALSE(decoder.Decode((*c.other)[1], output.data()));
      EXPECT_EQ(output.picture(), last);
      EXPECT_TRUE(output.GuardsIntact());
    }
  }
}

TEST_F(Mpeg4Damage, PicturesOfAnotherSizeWithoutHeadersStayInsideThePicture) {
  // Pictures cut from a larger stream, handed over without its headers after a
  // picture of the right size: whatever comes out stays inside the buffer.
  const auto small = ClipFrames(64, 48, 2);
  const auto large = ClipFrames(128, 96, 8);
  ASSERT_EQ(small.size(), 2u);
  ASSERT_EQ(large.size(), 8u);
  for (int32_t format : kFormats) {
    OpenMpeg4Decoder decoder(64, 48, format);
    GuardedPicture output(PictureBytes(format, 64, 48));
    ASSERT_TRUE(decoder.Decode(small[0], output.data()));
    for (size_t i = 1; i < large.size(); ++i) decoder.Decode(large[i], output.data());
    EXPECT_TRUE(output.GuardsIntact()) << format;
  }
}

// Decodes every frame and checks the guards; the result may be either.
void DecodeDamaged(const std::vector<std::vector<uint8_t>>& frames, int width, int height,
                   const std::string& what) {
  for (int32_t format : kFormats) {
    for (bool flip : {false, true}) {
      OpenMpeg4Decoder decoder(width, height, format);
      ASSERT_TRUE(decoder.opened());
      GuardedPicture output(PictureBytes(format, width, height));
      for (size_t i = 0; i < frames.size(); ++i) {
        decoder.Decode(frames[i], output.data(), flip, static_cast<int32_t>(i % 7));
        ASSERT_TRUE(output.GuardsIntact()) << what << " format " << format << " frame " << i;
      }
    }
  }
}

TEST_F(Mpeg4Damage, TruncatedFlippedAndRandomFramesNeverReachOutside) {
  constexpr int kWidth = 96, kHeight = 64;
  const auto frames = ClipFrames(kWidth, kHeight, 12);
  ASSERT_EQ(frames.size(), 12u);
  std::mt19937 random(20240601u);

  std::vector<std::vector<uint8_t>> truncated;
  for (const auto& frame : frames)
    for (size_t keep : {size_t{0}, size_t{1}, size_t{4}, frame.size() / 3, frame.size() / 2,
                        frame.size() - 1})
      truncated.emplace_back(frame.begin(), frame.begin() + static_cast<long>(keep));
  DecodeDamaged(truncated, kWidth, kHeight, "truncated");

  std::vector<std::vector<uint8_t>> flipped;
  for (int round = 0; round < 4; ++round) {
    for (auto frame : frames) {
      for (int n = 0; n < 1 + round * 3; ++n)
        frame[random() % frame.size()] ^= static_cast<uint8_t>(1u << (random() % 8));
      flipped.push_back(std::move(frame));
    }
  }
  DecodeDamaged(flipped, kWidth, kHeight, "flipped bits");

  // Random bytes, alone and behind real stream headers.
  std::vector<std::vector<uint8_t>> noise;
  for (size_t length : {size_t{3}, size_t{17}, size_t{300}, size_t{5000}, size_t{70000}}) {
    std::vector<uint8_t> bytes(length);
    for (auto& byte : bytes) byte = static_cast<uint8_t>(random());
    noise.push_back(bytes);
    std::vector<uint8_t> behind_headers(frames[0].begin(), frames[0].begin() + 40);
    behind_headers.insert(behind_headers.end(), bytes.begin(), bytes.end());
    noise.push_back(std::move(behind_headers));
  }
  DecodeDamaged(noise, kWidth, kHeight, "random bytes");
}

TEST_F(Mpeg4Damage, CleanStreamDecodesAsBeforeAfterDamage) {
  constexpr int kWidth = 96, kHeight = 64;
  const auto frames = ClipFrames(kWidth, kHeight, 6);
  ASSERT_EQ(frames.size(), 6u);
  const size_t bytes = PictureBytes(PX_PIXEL_I420, kWidth, kHeight);
  std::vector<std::vector<uint8_t>> clean;
  {
    OpenMpeg4Decoder decoder(kWidth, kHeight, PX_PIXEL_I420);
    for (const auto& frame : frames) {
      std::vector<uint8_t> picture(bytes);
      ASSERT_TRUE(decoder.Decode(frame, picture.data()));
      clean.push_back(std::move(picture));
    }
  }
  OpenMpeg4Decoder decoder(kWidth, kHeight, PX_PIXEL_I420);
  std::vector<uint8_t> picture(bytes);
  std::mt19937 random(7u);
  for (auto frame : frames) {
    for (int n = 0; n < 20; ++n) frame[random() % frame.size()] = static_cast<uint8_t>(random());
    decoder.Decode(frame, picture.data());
  }
  for (size_t i = 0; i < frames.size(); ++i) {
    ASSERT_TRUE(decoder.Decode(frames[i], picture.data())) << i;
    EXPECT_EQ(picture, clean[i]) << i;
  }
}

}  // namespace
