// MPEG-4 encoding through the exported functions, checked against an
// independent decoder: picture count, size and quality, key frames against
// the bitstream, the key-frame interval, bit-rate mode, re-initialisation and
// the first initialisations on two threads at once.
#include "parvenix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "clip.h"
#include "codec_service/XvidGlobal.h"
#include "support/Ffmpeg.h"
#include "support/Files.h"
#include "support/PixelFormats.h"
#include "support/Psnr.h"
#include "support/TempDir.h"

namespace {

constexpr int kWidth = 176;
constexpr int kHeight = 144;

// One encoder set-up plus the number of pictures to feed it. Tests override only the fields they
// are about, so changing a default here changes the input of nearly every test below.
struct ClipSettings {
  int pixel_format = PX_PIXEL_I420;
  int width = kWidth;
  int height = kHeight;
  int frames = 12;
  // A quality from 0 to 100 by default, but a target in bits per second once PX_FLAG_BITRATE is in
  // the flags. The two must be changed together.
  int rate = 80;
  int key_interval = 10;
  int level = 4;
  int flags = 0;
  int fps_num = 25;
  int fps_den = 1;
  std::vector<int> forced;  // frames the host makes key frames
};

// The frames of one encoding, joined in stream. Entry i of lengths and keys belongs to frame i,
// and frame i starts at the sum of the lengths before it. It starts as not ok, so a clip whose
// encoder never opened reads as failed.
struct EncodedClip {
  bool ok = false;
  std::vector<uint8_t> stream;
  std::vector<int32_t> lengths;
  std::vector<bool> keys;
};

// Encodes the generated clip frame by frame on an encoder that is already open.
void EncodeFrames(void* encoder, const ClipSettings& s, int first, EncodedClip* clip) {
  std::vector<uint8_t> frame(PX_ENCODER_OUTPUT_BYTES(s.width, s.height));
  // Picture numbers are absolute: the same i selects the generated picture and is looked up in the
  // forced list, so forced entries do not count from first.
  for (int i = first; i < first + s.frames; ++i) {
    const std::vector<uint8_t> picture = ClipPicture(s.pixel_format, s.width, s.height, i);
    int32_t length = -1;
    bool key = false;
    bool force = false;
    for (int f : s.forced) force = force || f == i;
    // The planes go in as one block, so the second and third plane pointers are null. A call that
    // succeeds but reports no bytes also counts as a failure, and starting length at -1 catches a
    // call that never sets it.
    if (!PX_Encoder_EncodeVF(encoder, PX_CODEC_MPEG4_ENCODER, picture.data(), nullptr, nullptr,
                             frame.data(), &length, &key, force) ||
        length <= 0) {
      // Failure only clears ok, and success never sets it, so the caller must set it to true
      // before calling. The frames encoded up to this point stay in the clip.
      clip->ok = false;
      return;
    }
    clip->stream.insert(clip->stream.end(), frame.begin(), frame.begin() + length);
    clip->lengths.push_back(length);
    clip->keys.push_back(key);
  }
}

// Both the helpers and the tests open through here, so that two encoders given equal settings
// receive equal arguments and their streams can be compared byte for byte.
bool OpenEncoder(void* encoder, const ClipSettings& s) {
  return PX_Encoder_InitEncoder(encoder, PX_CODEC_MPEG4_ENCODER, s.width, s.height,
                                s.pixel_format, s.rate, s.key_interval, s.level, s.flags, 1, 1,
                                s.fps_num, s.fps_den, "");
}

// Runs one whole encoder life on a fresh object. The object is destroyed whether or not it opened,
// but it is exited only if it did.
EncodedClip EncodeClip(const ClipSettings& s) {
  EncodedClip clip;
  void* encoder = PX_CreateObject(PX_CODEC_MPEG4_ENCODER, 0);
  if (encoder == nullptr) return clip;
  if (OpenEncoder(encoder, s)) {
    clip.ok = true;
    EncodeFrames(encoder, s, 0, &clip);
    PX_Encoder_ExitEncoder(encoder, PX_CODEC_MPEG4_ENCODER);
  }
  PX_DestroyObject(encoder, PX_CODEC_MPEG4_ENCODER);
  return clip;
}

// vop_coding_type of every VOP in `size` bytes: 0 I, 1 P, 2 B, 3 S.
std::vector<int> VopTypes(const uint8_t* data, size_t size) {
  std::vector<int> types;
  // Looks for the VOP start code 00 00 01 B6 and takes the top two bits of the byte after it: 0x56
  // >> 6 is 1, a P picture. Adding 4 to i instead of subtracting it from size keeps inputs shorter
  // than five bytes from wrapping around, and they yield an empty list.
  for (size_t i = 0; i + 4 < size; ++i)
    if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && data[i + 3] == 0xb6)
      types.push_back(data[i + 4] >> 6);
  return types;
}

// One map of ffprobe's frame entries per decoded frame.
std::vector<std::map<std::string, std::string>> FfprobeFrames(const std::string& input,
                                                              const std::string& entries) {
  TempDir dir;
  const std::string listing = dir.File("frames.txt");
  std::vector<std::map<std::string, std::string>> frames;
  // A failed run returns an empty list and no error, so callers must check the number of frames
  // before they index into it.
  if (!RunCommand(ShellQuote(PARVENIX_FFPROBE) + " -v error -f m4v -select_streams v:0" +
                  " -show_entries frame=" + entries + " -of compact=nokey=0 " +
                  ShellQuote(input) + " > " + ShellQuote(listing)))
    return frames;
  std::istringstream lines(ReadFileText(listing));
  for (std::string line; std::getline(lines, line);) {
    std::map<std::string, std::string> fields;
    std::istringstream parts(line);
    for (std::string part; std::getline(parts, part, '|');) {
      // A line looks like "frame|pict_type=I|key_frame=1". The leading section name has no equals
      // sign and is dropped here.
      const size_t eq = part.find('=');
      if (eq != std::string::npos) fields[part.substr(0, eq)] = part.substr(eq + 1);
    }
    if (!fields.empty()) frames.push_back(fields);
  }
  return frames;
}

// The zeros are what a failed measurement returns, and they fall below every PSNR floor, so such a
// result cannot pass for a good one.
struct Decoded {
  int frames = 0;
  double psnr_y = 0.0;     // the worst frame's luma
  double psnr_all = 0.0;   // the worst frame's whole picture
};

// Decodes `stream` with ffmpeg and measures each picture against what the
// encoder was given: the clip's picture in `pixel_format`, back in I420.
Decoded DecodeAndMeasure(const std::vector<uint8_t>& stream, int pixel_format, int width,
                         int height, int first) {
  Decoded result;
  TempDir dir;
  const std::string file = dir.File("clip.m4v");
  WriteFileBytes(file, stream);
  const std::vector<uint8_t> pictures = FfmpegDecode(file, "m4v", "yuv420p");
  const size_t picture_bytes = px_clip_i420_bytes(width, height);
  // Output that is not a whole number of pictures means a wrong size or a cut-off decode. At
  // 176x144 one picture is 38016 bytes, so 12 frames must give 456192.
  if (pictures.size() % picture_bytes != 0) return result;
  result.frames = static_cast<int>(pictures.size() / picture_bytes);
  // A starting point above any expected PSNR, so the first frame always replaces it. With no
  // decoded frames it would stay at 1000, so callers must check the frame count as well.
  result.psnr_y = result.psnr_all = 1000.0;
  for (int i = 0; i < result.frames; ++i) {
    const std::vector<uint8_t> given = ClipPicture(pixel_format, width, height, first + i);
    // The reference takes the same trip through the input format as the encoder's picture did.
    // What RGB 5-5-5 loses in colour depth is then on both sides and is not counted as coding
    // loss.
    const std::vector<uint8_t> source = ConvertToI420(given.data(), width, height, pixel_format);
    const uint8_t* decoded = pictures.data() + static_cast<size_t>(i) * picture_bytes;
    const size_t luma = static_cast<size_t>(width) * static_cast<size_t>(height);
    // I420 stores the luma plane first, so the first width times height bytes are luma alone.
    result.psnr_y = std::min(result.psnr_y, Psnr(source.data(), decoded, luma));
    result.psnr_all = std::min(result.psnr_all, Psnr(source.data(), decoded, picture_bytes));
  }
  return result;
}

class Mpeg4RoundTrip : public ::testing::Test {
 protected:
  // A skip in SetUp keeps the test body from running. The two-thread test at the end does not use
  // this fixture because it needs no ffmpeg.
  void SetUp() override {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  }
};

TEST_F(Mpeg4RoundTrip, EveryFormatLevelAndQualityDecodesWithFfmpeg) {
  // The least PSNR of any frame against the picture the encoder was given
  // (back in I420), luma and whole picture, by quality: quality 90 codes
  // with quantiser 5, quality 40 with 20. Measured about 1.5 dB above these.
  const struct {
    int quality;
    double min_psnr_y, min_psnr_all;
  } qualities[] = {{90, 34.0, 35.0}, {40, 30.0, 31.0}};
  for (int pixel_format : {PX_PIXEL_I420, PX_PIXEL_BGR24, PX_PIXEL_YUY2, PX_PIXEL_RGB555}) {
    for (int level : {0, 4, 8}) {
      for (int flags : {0, PX_FLAG_INTERLACED}) {
        // Index 0 is quality 90 and index 1 is quality 40, following the table. The comparisons
        // after the inner loop depend on that order.
        Decoded decoded[2];
        size_t bytes[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
          ClipSettings s;
          s.pixel_format = pixel_format;
          s.rate = qualities[i].quality;
          s.level = level;
          s.flags = flags;
          SCOPED_TRACE(std::string(PixelFormatName(pixel_format)) + " quality " +
                       std::to_string(s.rate) + " level " + std::to_string(level) + " flags " +
                       std::to_string(flags));
          const EncodedClip clip = EncodeClip(s);
          ASSERT_TRUE(clip.ok);
          ASSERT_EQ(clip.lengths.size(), static_cast<size_t>(s.frames));
          bytes[i] = clip.stream.size();
          decoded[i] = DecodeAndMeasure(clip.stream, s.pixel_format, s.width, s.height, 0);
          EXPECT_EQ(decoded[i].frames, s.frames);
          EXPECT_GE(decoded[i].psnr_y, qualities[i].min_psnr_y);
          EXPECT_GE(decoded[i].psnr_all, qualities[i].min_psnr_all);
        }
        // The quality reaches the quantiser: measured 3.5 to 4 dB and four
        // to five times the bytes apart.
        EXPECT_GT(decoded[0].psnr_y, decoded[1].psnr_y + 2.0)
            << PixelFormatName(pixel_format) << " level " << level << " flags " << flags;
        EXPECT_GT(bytes[0], 3 * bytes[1])
            << PixelFormatName(pixel_format) << " level " << level << " flags " << flags;
      }
    }
  }
}

TEST_F(Mpeg4RoundTrip, KeyFrameOutputMatchesTheVopTypeInTheStream) {
  TempDir dir;
  for (int level : {0, 4, 8}) {
    SCOPED_TRACE("level " + std::to_string(level));
    ClipSettings s;
    s.frames = 30;
    s.key_interval = 10;
    s.level = level;
    // With an interval of 10 counted from the last key frame, these give key frames at 0, 5, 15,
    // 17, 18 and 28. 17 and 18 also cover a forced key frame directly after another one.
    s.forced = {5, 17, 18};
    const EncodedClip clip = EncodeClip(s);
    ASSERT_TRUE(clip.ok);
    const std::string file = dir.File("keys.m4v");
    WriteFileBytes(file, clip.stream);
    const auto probed = FfprobeFrames(file, "pict_type,key_frame,pkt_size");
    ASSERT_EQ(probed.size(), clip.lengths.size());
    // Byte offset of the current frame in the joined stream. It moves on by each frame's length,
    // so one wrong length would shift every later frame and break its VOP check.
    size_t at = 0;
    for (size_t i = 0; i < clip.lengths.size(); ++i) {
      SCOPED_TRACE("frame " + std::to_string(i));
      // One VOP per frame; its vop_coding_type is 0 exactly for key frames.
      const std::vector<int> types = VopTypes(clip.stream.data() + at, clip.lengths[i]);
      at += clip.lengths[i];
      ASSERT_EQ(types.size(), 1u);
      EXPECT_EQ(clip.keys[i], types[0] == 0);
      EXPECT_EQ(probed[i].at("pict_type"), clip.keys[i] ? "I" : "P");
      EXPECT_EQ(probed[i].at("key_frame"), clip.keys[i] ? "1" : "0");
      EXPECT_EQ(probed[i].at("pkt_size"), std::to_string(clip.lengths[i]));
    }
    for (int forced : s.forced) EXPECT_TRUE(clip.keys[forced]) << "forced frame " << forced;
    EXPECT_TRUE(clip.keys[0]);
  }
}

TEST_F(Mpeg4RoundTrip, KeyFrameIntervalIsKept) {
  // The interval counts from the last key frame, forced ones included; 0 or
  // below leaves XviD's own interval of 250 frames.
  const struct {
    int interval;
    std::vector<int> forced;
    // Traced for interval 10 with 3, 20 and 21 forced: 0, 3, then 13 by the interval, 20 and 21
    // forced, then 31; the next would be 41, past the 36 frames. The list for interval 1 is left
    // empty because that case is checked by count.
    std::vector<int> keys;
  } cases[] = {
      {1, {}, {}},
      {5, {}, {0, 5, 10, 15, 20, 25, 30, 35}},
      {12, {}, {0, 12, 24}},
      {10, {7}, {0, 7, 17, 27}},
      {10, {3, 20, 21}, {0, 3, 13, 20, 21, 31}},
      {0, {}, {0}},
      {-3, {}, {0}},
  };
  for (const auto& c : cases) {
    ClipSettings s;
    s.frames = 36;
    s.key_interval = c.interval;
    s.forced = c.forced;
    const EncodedClip clip = EncodeClip(s);
    ASSERT_TRUE(clip.ok);
    std::vector<int> keys;
    for (size_t i = 0; i < clip.keys.size(); ++i)
      if (clip.keys[i]) keys.push_back(static_cast<int>(i));
    if (c.interval == 1) {
      EXPECT_EQ(keys.size(), clip.keys.size()) << "every frame a key frame";
    } else {
      EXPECT_EQ(keys, c.keys) << "interval " << c.interval;
    }
  }
}

TEST_F(Mpeg4RoundTrip, BitRateModeLandsNearItsTarget) {
  // 100 frames at 25 per second: four seconds. Measured within 9% of each.
  TempDir dir;
  for (int target : {64000, 100000, 150000}) {
    for (int level : {0, 4, 8}) {
      SCOPED_TRACE("target " + std::to_string(target) + " level " + std::to_string(level));
      ClipSettings s;
      s.frames = 100;
      s.rate = target;
      s.level = level;
      s.flags = PX_FLAG_BITRATE;
      s.key_interval = 50;
      const EncodedClip clip = EncodeClip(s);
      ASSERT_TRUE(clip.ok);
      // Bytes times 8 over the four seconds the clip lasts. If the number of frames or the frame
      // rate changes, this divisor must change too.
      const double bits_per_second = static_cast<double>(clip.stream.size()) * 8.0 / 4.0;
      // For a target of 64000 the accepted range is 54400 to 73600 bits per second.
      EXPECT_NEAR(bits_per_second, target, 0.15 * target);
      const std::string file = dir.File("rate.m4v");
      WriteFileBytes(file, clip.stream);
      EXPECT_EQ(FfprobeField(file, "nb_read_frames"), "100");
    }
  }
}

TEST_F(Mpeg4RoundTrip, SecondInitialisationWhileOpenFailsAndKeepsTheFirstSettings) {
  ClipSettings first;
  first.rate = 90;
  first.level = 8;
  first.key_interval = 4;
  // Differs from the first settings in format, size, rate, level, flags, interval and frame rate,
  // so any one of them leaking in from the refused call could show in the output.
  ClipSettings second;
  second.pixel_format = PX_PIXEL_YUY2;
  second.width = 320;
  second.height = 240;
  second.rate = 48000;
  second.level = 0;
  second.flags = PX_FLAG_INTERLACED | PX_FLAG_BITRATE;
  second.key_interval = 3;
  second.fps_num = 30;

  void* encoder = PX_CreateObject(PX_CODEC_MPEG4_ENCODER, 0);
  ASSERT_TRUE(OpenEncoder(encoder, first));
  EXPECT_FALSE(OpenEncoder(encoder, second));
  EncodedClip kept;
  // Set by hand because EncodeFrames only ever clears it.
  kept.ok = true;
  EncodeFrames(encoder, first, 0, &kept);
  ASSERT_TRUE(kept.ok);
  // The very frames of an encoder that was only ever opened with the first.
  const EncodedClip reference = EncodeClip(first);
  ASSERT_TRUE(reference.ok);
  EXPECT_EQ(kept.stream, reference.stream);
  EXPECT_EQ(kept.keys, reference.keys);
  TempDir dir;
  WriteFileBytes(dir.File("first.m4v"), kept.stream);
  EXPECT_EQ(FfprobeField(dir.File("first.m4v"), "width"), std::to_string(first.width));

  // Closed, it opens again with the second settings, as a fresh one would.
  PX_Encoder_ExitEncoder(encoder, PX_CODEC_MPEG4_ENCODER);
  PX_Encoder_ExitEncoder(encoder, PX_CODEC_MPEG4_ENCODER);  // closed: nothing to do
  ASSERT_TRUE(OpenEncoder(encoder, second));
  EncodedClip reopened;
  reopened.ok = true;
  EncodeFrames(encoder, second, 0, &reopened);
  ASSERT_TRUE(reopened.ok);
  // Byte equality with a fresh encoder shows that nothing from the first session, such as its
  // reference picture or rate control state, survives the exit.
  EXPECT_EQ(reopened.stream, EncodeClip(second).stream);
  WriteFileBytes(dir.File("second.m4v"), reopened.stream);
  const Decoded decoded =
      DecodeAndMeasure(reopened.stream, second.pixel_format, second.width, second.height, 0);
  // The count also checks the size: twelve pictures of 176x144 are not a whole number of 320x240
  // pictures, so a stream still at the old size would report no frames.
  EXPECT_EQ(decoded.frames, second.frames);
  PX_Encoder_ExitEncoder(encoder, PX_CODEC_MPEG4_ENCODER);
  PX_DestroyObject(encoder, PX_CODEC_MPEG4_ENCODER);
}

TEST_F(Mpeg4RoundTrip, InterlacedStreamsSayTopFieldFirst) {
  TempDir dir;
  for (int flags : {0, PX_FLAG_INTERLACED, PX_FLAG_INTERLACED | PX_FLAG_BITRATE}) {
    ClipSettings s;
    s.frames = 3;
    s.flags = flags;
    s.rate = (flags & PX_FLAG_BITRATE) ? 200000 : 80;
    const EncodedClip clip = EncodeClip(s);
    ASSERT_TRUE(clip.ok);
    WriteFileBytes(dir.File("fields.m4v"), clip.stream);
    const auto probed = FfprobeFrames(dir.File("fields.m4v"), "interlaced_frame,top_field_first");
    ASSERT_EQ(probed.size(), 3u);
    // One expected value serves both fields: a progressive stream reports 0 for each, an
    // interlaced one 1 for each.
    const std::string expected = (flags & PX_FLAG_INTERLACED) ? "1" : "0";
    for (const auto& frame : probed) {
      EXPECT_EQ(frame.at("interlaced_frame"), expected) << "flags " << flags;
      EXPECT_EQ(frame.at("top_field_first"), expected) << "flags " << flags;
    }
  }
}

// Two threads open their first MPEG-4 encoders at the same moment; the exit
// code tells what went wrong.
int OpenFirstEncodersOnTwoThreads() {
  // Exit codes: 2 when XviD was already initialised in this process, 3 when a thread failed to
  // open or encode, 4 when the streams differ or do not start with a key frame, 5 when the
  // initialisation count is not exactly one.
  if (XvidInitCount != 0) return 2;
  ClipSettings s;
  s.frames = 3;
  std::atomic<int> arrived{0};
  EncodedClip clips[2];
  auto work = [&](int t) {
    void* encoder = PX_CreateObject(PX_CODEC_MPEG4_ENCODER, 0);
    arrived.fetch_add(1);
    // Each thread spins until both have arrived, so the two opens start as close together as
    // possible. The objects are created before this point to keep their creation from spreading
    // the threads apart.
    while (arrived.load() < 2) {
    }
    // Each thread writes only its own element of clips, and the results are read after both joins,
    // so no lock is needed.
    clips[t].ok = OpenEncoder(encoder, s);
    if (clips[t].ok) EncodeFrames(encoder, s, 0, &clips[t]);
    PX_Encoder_ExitEncoder(encoder, PX_CODEC_MPEG4_ENCODER);
    PX_DestroyObject(encoder, PX_CODEC_MPEG4_ENCODER);
  };
  std::thread a(work, 0);
  std::thread b(work, 1);
  a.join();
  b.join();
  if (!clips[0].ok || !clips[1].ok) return 3;
  // Reading the first key flag relies on the check above: an ok clip holds all three frames, so
  // keys is not empty.
  if (clips[0].stream != clips[1].stream || !clips[0].keys[0]) return 4;
  return XvidInitCount == 1 ? 0 : 5;
}

// Each round in a fresh process, where XviD has not been initialised yet.
TEST(Mpeg4Threads, FirstInitialisationsOnTwoThreadsAtOnce) {
  // The threadsafe style starts the test program anew for each child instead of only forking it,
  // so the child does not inherit an XviD that earlier tests in this process have initialised.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The outcome depends on thread timing, so the race is run four times. _Exit hands the code
  // straight to the parent without running static destructors or exit handlers.
  for (int round = 0; round < 4; ++round)
    EXPECT_EXIT(std::_Exit(OpenFirstEncodersOnTwoThreads()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
