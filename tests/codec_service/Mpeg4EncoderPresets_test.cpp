// The XviD frame parameters that the MPEG-4 encoder builds for each preset,
// quality, pixel format and flag, checked without encoding; and the stored
// level reaching the encoder as its preset.
#include "codec_service/Mpeg4EncoderPresets.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "codec_service/EncoderObject.h"
#include "codec_service/Mpeg4Encoder.h"
#include "parvenix.h"
#include "support/PixelFormats.h"

namespace {

// Baseline that the tests change one field at a time. The two arrays are static because the
// request keeps raw pointers to them after the return. The fields left alone (preset, flags, flip,
// the key-frame flag, planes 1 and 2) rely on the defaults of Mpeg4FrameRequest, and several tests
// need those defaults to make a buildable request. 64 bytes are enough only because nothing is
// encoded from these buffers.
Mpeg4FrameRequest I420Request() {
  static uint8_t picture[64];
  static uint8_t output[64];
  Mpeg4FrameRequest request;
  request.plane0 = picture;
  request.output = output;
  request.pixel_format = kPixelI420;
  request.width = 176;
  request.quality = 50;
  return request;
}

TEST(Mpeg4Presets, FlagsOfEachPresetWithAndWithoutInterlacing) {
  const struct {
    int vol, vop, motion;
  } presets[kMpeg4PresetCount] = {
      {0x0, 0x0, 0x0},     {0x0, 0x0, 0x1},     {0x0, 0x2, 0x11},    {0x8, 0x2e, 0x53},
      {0x1, 0xe, 0x3053},  {0x1, 0xe, 0x3053},  {0x5, 0x8e, 0x3dd3},
  };
  // Only bit 0 of the flags changes the VOL and VOP flags.
  const struct {
    // 0x4 and 0x12 set other bits without bit 0 and must change nothing. 0xffffffff sets every
    // bit, and still only the interlacing bits may appear.
    EncoderFlags flags;
    bool interlaced;
  } flag_words[] = {{0x0, false}, {0x1, true}, {0x4, false}, {0x5, true},
                    {0x12, false}, {0xffffffffu, true}};
  for (int preset = 0; preset < kMpeg4PresetCount; ++preset) {
    EXPECT_EQ(Mpeg4VolPresets[preset], presets[preset].vol) << preset;
    EXPECT_EQ(Mpeg4VopPresets[preset], presets[preset].vop) << preset;
    EXPECT_EQ(Mpeg4MotionPresets[preset], presets[preset].motion) << preset;
    for (const auto& f : flag_words) {
      Mpeg4FrameRequest request = I420Request();
      request.preset = preset;
      request.flags = f.flags;
      xvid_enc_frame_t frame;
      ASSERT_TRUE(BuildMpeg4Frame(request, &frame));
      SCOPED_TRACE(::testing::Message() << "preset " << preset << " flags " << f.flags);
      // Interlacing is added to the preset's bits and replaces none of them. Preset 6 with flags
      // 0x5 gives VOL 0x5 | 0x20 = 0x25 and VOP 0x8e | 0x200 = 0x28e, while the motion word stays
      // 0x3dd3.
      EXPECT_EQ(frame.vol_flags, presets[preset].vol | (f.interlaced ? 0x20 : 0));
      EXPECT_EQ(frame.vop_flags, presets[preset].vop | (f.interlaced ? 0x200 : 0));
      EXPECT_EQ(frame.motion, presets[preset].motion);
    }
  }
}

TEST(Mpeg4Presets, PresetOutsideZeroToSixIsRefused) {
  for (int32_t preset : {-1, 7, 8, INT32_MIN, INT32_MAX}) {
    Mpeg4FrameRequest request = I420Request();
    request.preset = preset;
    xvid_enc_frame_t frame;
    EXPECT_FALSE(BuildMpeg4Frame(request, &frame)) << preset;
    // The frame was uninitialised before the call, so these checks show that a refusal still
    // writes it: the version is set and the pointers are null, not stack garbage.
    EXPECT_EQ(frame.version, 0x10302);
    EXPECT_EQ(frame.input.plane[0], nullptr);
    EXPECT_EQ(frame.bitstream, nullptr);
  }
}

TEST(Mpeg4Presets, QuantiserFromQuality) {
  const struct {
    // The scale runs backwards: 99 and above give the finest quantiser, 2, and the positive
    // qualities at the bottom give 31. Zero and everything below it give 32, so 1 and 0 are
    // neighbours on either side of a step.
    int32_t quality, quant;
  } cases[] = {{INT32_MAX, 2}, {1000, 2}, {101, 2}, {100, 2}, {99, 2}, {98, 3}, {90, 5},
               {75, 9},        {51, 17},  {50, 17}, {25, 24}, {10, 29}, {4, 31},  {3, 31},
               {1, 31},        {0, 32},   {-1, 32}, {-1000, 32}, {INT32_MIN, 32}};
  for (const auto& c : cases) {
    EXPECT_EQ(Mpeg4QuantFromQuality(c.quality), c.quant) << c.quality;
    Mpeg4FrameRequest request = I420Request();
    request.quality = c.quality;
    xvid_enc_frame_t frame;
    ASSERT_TRUE(BuildMpeg4Frame(request, &frame));
    EXPECT_EQ(frame.quant, c.quant) << c.quality;
    // In bit-rate mode the rate control chooses, whatever the quality.
    request.flags = kFlagBitRate;
    // The same frame is filled a second time, so the quantiser from the first build must be
    // overwritten with 0 and not left behind.
    ASSERT_TRUE(BuildMpeg4Frame(request, &frame));
    EXPECT_EQ(frame.quant, 0) << c.quality;
  }
  // Finer quantisers for better qualities, never outside 2 to 32.
  for (int32_t quality = -5; quality <= 105; ++quality) {
    // Equal neighbours are allowed because several qualities share a quantiser, for example 50 and
    // 51 at 17. The range starts below 0 and ends above 100 so that both clamped ends are crossed.
    EXPECT_GE(Mpeg4QuantFromQuality(quality), Mpeg4QuantFromQuality(quality + 1)) << quality;
    EXPECT_GE(Mpeg4QuantFromQuality(quality), 2);
    EXPECT_LE(Mpeg4QuantFromQuality(quality), 32);
  }
}

TEST(Mpeg4Presets, InputLayoutOfEachPixelFormat) {
  uint8_t planes[3][16];
  const struct {
    int32_t pixel_format;
    int colour_space;
    // Bytes in one row of plane 0 at width 176: 352 for the two 16-bit packed formats, 528 for
    // BGR24 and 176 for I420, where only the luma row counts.
    int stride;
  } formats[] = {{kPixelRgb555, 0x400, 2 * 176},
                 {kPixelBgr24, 0x200, 3 * 176},
                 {kPixelYuy2, 0x8, 2 * 176},
                 {kPixelI420, 0x2, 176}};
  for (const auto& f : formats) {
    for (bool flip : {false, true}) {
      Mpeg4FrameRequest request = I420Request();
      request.pixel_format = f.pixel_format;
      request.plane0 = planes[0];
      request.plane1 = planes[1];
      request.plane2 = planes[2];
      request.flip = flip;
      xvid_enc_frame_t frame;
      ASSERT_TRUE(BuildMpeg4Frame(request, &frame));
      SCOPED_TRACE(PixelFormatName(f.pixel_format));
      // The flip request is the top bit of the colour space word, so BGR24 flipped is 0x80000200.
      // Both sides are compared unsigned because that bit makes the int field negative.
      EXPECT_EQ(static_cast<uint32_t>(frame.input.csp),
                static_cast<uint32_t>(f.colour_space) | (flip ? 0x80000000u : 0u));
      EXPECT_EQ(frame.input.plane[0], planes[0]);
      EXPECT_EQ(frame.input.stride[0], f.stride);
      // Only I420 hands over the other two planes; XviD still reads plane 0.
      const bool i420 = f.pixel_format == kPixelI420;
      EXPECT_EQ(frame.input.plane[1], i420 ? planes[1] : nullptr);
      EXPECT_EQ(frame.input.plane[2], i420 ? planes[2] : nullptr);
      // The chroma strides stay zero even for I420, where the chroma planes are passed.
      EXPECT_EQ(frame.input.stride[1], 0);
      EXPECT_EQ(frame.input.stride[2], 0);
    }
  }
  for (int32_t pixel_format : {-1, 3, 5, 7, 20, 22, 1000}) {
    Mpeg4FrameRequest request = I420Request();
    request.pixel_format = pixel_format;
    xvid_enc_frame_t frame;
    EXPECT_FALSE(BuildMpeg4Frame(request, &frame)) << pixel_format;
  }
  // A stride beyond XviD's int is refused rather than wrapped.
  Mpeg4InputLayout layout;
  // Three bytes for each of 0x40000000 pixels are 3221225472, above INT32_MAX. I420 needs one byte
  // per pixel, so a width of INT32_MAX still fits exactly.
  EXPECT_FALSE(Mpeg4InputLayoutFor(kPixelBgr24, 0x40000000, &layout));
  EXPECT_TRUE(Mpeg4InputLayoutFor(kPixelI420, INT32_MAX, &layout));
  EXPECT_EQ(layout.stride, INT32_MAX);
}

TEST(Mpeg4Presets, FrameTypeOutputAndTheRestZero) {
  for (bool force : {false, true}) {
    Mpeg4FrameRequest request = I420Request();
    request.force_key_frame = force;
    request.preset = 6;
    // Left uninitialised on purpose for the checks below: a zero found in it can only have been
    // written by BuildMpeg4Frame.
    xvid_enc_frame_t frame;
    ASSERT_TRUE(BuildMpeg4Frame(request, &frame));
    EXPECT_EQ(frame.version, 0x10302);
    EXPECT_EQ(frame.type, force ? XVID_TYPE_IVOP : XVID_TYPE_AUTO);
    EXPECT_EQ(frame.bitstream, request.output);
    EXPECT_EQ(frame.length, -1);
    // Every field the encoder does not name stays zero.
    EXPECT_EQ(frame.quant_intra_matrix, nullptr);
    EXPECT_EQ(frame.quant_inter_matrix, nullptr);
    EXPECT_EQ(frame.par, 0);
    EXPECT_EQ(frame.par_width, 0);
    EXPECT_EQ(frame.par_height, 0);
    EXPECT_EQ(frame.fincr, 0);
    EXPECT_EQ(frame.bframe_threshold, 0);
    EXPECT_EQ(frame.out_flags, 0);
    EXPECT_EQ(frame.input.plane[3], nullptr);
    EXPECT_EQ(frame.input.stride[3], 0);
  }
}

// The level stored at initialisation reaches the encoder as its preset: the
// frames through the exported functions are those of the encoder called
// directly with that preset.
TEST(Mpeg4Presets, StoredLevelReachesTheEncoderAsItsPreset) {
  constexpr int kW = 64, kH = 48, kFrames = 3;
  const struct {
    // Eleven levels fold onto seven presets: 2 and 3 share preset 2, 6 and 7 share preset 5,
    // anything below 0 acts as 0 and anything above 8 acts as 8.
    int32_t level, preset;
  } cases[] = {{-5, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 3},
               {5, 4},  {6, 5}, {7, 5}, {8, 6}, {100, 6}};
  std::vector<std::vector<uint8_t>> pictures;
  for (int i = 0; i < kFrames; ++i) pictures.push_back(ClipPicture(kPixelI420, kW, kH, i));
  std::vector<uint8_t> frame(PX_ENCODER_OUTPUT_BYTES(kW, kH));
  for (const auto& c : cases) {
    void* object = PX_CreateObject(PX_CODEC_MPEG4_ENCODER, 0);
    // The level is passed only here. The encode call below takes none, so the preset it uses must
    // come from what the object stored.
    ASSERT_TRUE(PX_Encoder_InitEncoder(object, PX_CODEC_MPEG4_ENCODER, kW, kH, PX_PIXEL_I420,
                                       70, 10, c.level, 0, 1, 1, 25, 1, ""));
    Mpeg4Encoder direct;
    ASSERT_TRUE(direct.InitEncoder(kW, kH, kPixelI420, 70, 10, 25, 1));
    // Both encoders see the same pictures in the same order. Later frames are predicted from
    // earlier ones, so a skipped or reordered picture on one side would make the streams differ.
    for (int i = 0; i < kFrames; ++i) {
      int32_t length = 0;
      ASSERT_TRUE(PX_Encoder_EncodeVF(object, PX_CODEC_MPEG4_ENCODER, pictures[i].data(),
                                      nullptr, nullptr, frame.data(), &length, nullptr, false));
      // Copied before the direct encoder runs, because both encoders write into the same frame
      // buffer.
      const std::vector<uint8_t> exported(frame.begin(), frame.begin() + length);
      ASSERT_TRUE(direct.EncodeVF(pictures[i].data(), nullptr, nullptr, frame.data(), &length,
                                  nullptr, false, false, 70, c.preset, 0));
      EXPECT_EQ(exported, std::vector<uint8_t>(frame.begin(), frame.begin() + length))
          << "level " << c.level << " frame " << i;
    }
    direct.ExitEncoder();
    PX_Encoder_ExitEncoder(object, PX_CODEC_MPEG4_ENCODER);
    PX_DestroyObject(object, PX_CODEC_MPEG4_ENCODER);
  }
}

}  // namespace
