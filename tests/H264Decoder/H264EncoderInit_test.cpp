// What the H.264 encoder hands x264, read back from the open encoder, and the
// encoder's life cycle: refused initialisations and frames change nothing.
#include "H264Decoder/H264Encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <thread>
#include <vector>

#include "H264Decoder/X264Context.h"
#include "clip.h"
#include "codec_service/EncoderObject.h"
#include "parvenix.h"
#include "support/H264AnnexB.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
// INT_MIN cannot be mistaken for an expected value in the table, where 0, -1 and -2 are all real
// settings.
constexpr int kAny = INT_MIN;  // a field the case does not look at

// One H.264 encoder object made and freed through the exported functions.
class Encoder {
 public:
  Encoder() : object_(PX_CreateObject(PX_CODEC_H264_ENCODER, 0)) {}
  ~Encoder() {
    // Exit comes before destroy and is called whatever state the object is in; on an encoder that
    // was never opened or is already closed it does nothing.
    PX_Encoder_ExitEncoder(object_, PX_CODEC_H264_ENCODER);
    PX_DestroyObject(object_, PX_CODEC_H264_ENCODER);
  }
  // The wrapper owns the object, so a copy would destroy it a second time.
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  // The fixed arguments are the sample aspect ratio 10:11 and the frame rate 30000/1001, which
  // FieldsWrittenDirectlyAndTheKeyInterval reads back. The exported call takes the key interval
  // between rate and level, unlike this helper, where it comes last.
  bool Init(int32_t rate, int32_t level, int32_t flags, const char* options,
            int32_t width = kWidth, int32_t height = kHeight, int32_t key_interval = 50) {
    return PX_Encoder_InitEncoder(object_, PX_CODEC_H264_ENCODER, width, height, PX_PIXEL_I420,
                                  rate, key_interval, level, flags, 10, 11, 30000, 1001,
                                  options);
  }
  // The picture must be one packed I420 block of the encoder's current size, since the plane
  // addresses are worked out from it: at 320x240 Cb starts at byte 76,800 and Cr at 96,000.
  bool Encode(const uint8_t* picture, uint8_t* output, int32_t* length, bool* key) {
    const H264Encoder& h = *encoder();
    const uint8_t* u = picture + h.width() * h.height();
    return PX_Encoder_EncodeVF(object_, PX_CODEC_H264_ENCODER, picture, u,
                               u + (h.width() / 2) * (h.height() / 2), output, length, key,
                               false);
  }
  void Exit() { PX_Encoder_ExitEncoder(object_, PX_CODEC_H264_ENCODER); }
  void* object() const { return object_; }
  // Reaches behind the exported functions to the encoder inside the object. The pointer is
  // borrowed and must not outlive this wrapper.
  const H264Encoder* encoder() const { return static_cast<EncoderObject*>(object_)->h264; }
  // Null before the first successful Init and after Exit, so Parameters() and ProfileIdc() need an
  // open encoder.
  x264_t* handle() const { return encoder()->context()->handle; }

  // The parameters of the open encoder, as x264 holds them.
  x264_param_t Parameters() const {
    x264_param_t parameters;
    // x264 copies out the parameters it is working with, including changes it made itself while
    // opening, so the tests see the settings in force and not just those requested.
    x264_encoder_parameters(handle(), &parameters);
    return parameters;
  }
  // The profile is not a field of x264_param_t, so it is read from the sequence parameter set x264
  // writes. The NAL payloads lie one after another in memory, which lets the first pointer go with
  // the total size. A failure gives -1, which matches no expected profile.
  int ProfileIdc() const {
    x264_nal_t* nals = nullptr;
    int count = 0;
    const int size = x264_encoder_headers(handle(), &nals, &count);
    if (size <= 0) return -1;
    return SpsProfileIdc(nals[0].p_payload, static_cast<size_t>(size));
  }

 private:
  void* object_;
};

// The fields from rate to options go into Init and the rest are expectations. The rate control
// method, profile and interlaced flag are compared directly, so kAny must not be used for them.
struct ReadBackCase {
  const char* what;
  // A quality without PX_FLAG_BITRATE and kilobits per second with it: 101 means lossless in the
  // first case and a 101 kbit/s target in the second.
  int32_t rate;
  int32_t level;
  int32_t flags;
  const char* options;
  int rc_method;
  int qp;
  int bitrate;
  int profile_idc;  // 66 Baseline, 77 Main, 100 High, 244 High 4:4:4 Predictive
  int interlaced;
  int cabac;
  int me_method;
  int me_range;
  int weightp;
  int deblock_alpha;
  int deblock_beta;
};

void ExpectField(int actual, int expected, const char* name) {
  if (expected != kAny) {
    EXPECT_EQ(actual, expected) << name;
  }
}

TEST(H264EncoderInit, ReadBackWhatX264WasGiven) {
  const int cqp = X264_RC_CQP, abr = X264_RC_ABR;
  const int hex = X264_ME_HEX, umh = X264_ME_UMH, dia = X264_ME_DIA;
  // Quality runs against QP: 100 gives 16, 50 gives 43, and 0 or less gives 69. Above 100 the QP
  // is 0, and the stream becomes High 4:4:4 Predictive even when the text asks for baseline, as
  // lossless coding needs that profile. Interlacing lifts baseline to Main, because Baseline has
  // no interlaced coding, and an unknown profile name ends as Baseline.
  const ReadBackCase cases[] = {
      // what                     rate  lvl flags opts
      {"empty text", 50, 5, 0, "", cqp, 43, kAny, 66, 0, 0, hex, 16, 0, kAny, kAny},
      {"quality 100", 100, 5, 0, "", cqp, 16, kAny, 66, 0, kAny, kAny, kAny, kAny, kAny, kAny},
      {"quality 0", 0, 5, 0, "", cqp, 69, kAny, 66, 0, kAny, kAny, kAny, kAny, kAny, kAny},
      {"quality -5", -5, 5, 0, "", cqp, 69, kAny, 66, 0, kAny, kAny, kAny, kAny, kAny, kAny},
      {"lossless", 101, 5, 0, "--profile baseline", cqp, 0, kAny, 244, 0, 1, kAny, kAny, kAny,
       kAny, kAny},
      {"lossless interlaced", 150, 5, PX_FLAG_INTERLACED, "", cqp, 0, kAny, 244, 1, kAny, kAny,
       kAny, kAny, kAny, kAny},
      {"bit rate 101", 101, 5, PX_FLAG_BITRATE, "", abr, kAny, 101, 66, 0, 0, kAny, kAny, kAny,
       kAny, kAny},
      {"bit rate, high", 101, 5, PX_FLAG_BITRATE, "--profile high", abr, kAny, 101, 100, 0, 1,
       kAny, kAny, kAny, kAny, kAny},
      {"interlaced baseline", 50, 5, PX_FLAG_INTERLACED, "--profile baseline", cqp, 43, kAny, 77,
       1, kAny, kAny, kAny, kAny, kAny, kAny},
      {"interlaced high", 50, 5, PX_FLAG_INTERLACED, "--profile high", cqp, 43, kAny, 100, 1,
       kAny, kAny, kAny, kAny, kAny, kAny},
      {"unknown profile", 50, 5, 0, "--profile high10", cqp, 43, kAny, 66, 0, 0, kAny, kAny, 0,
       kAny, kAny},
      {"main with options", 50, 5, 0, "--profile main --me=umh --deblock 1:1 --weightp 1", cqp,
       43, kAny, 77, 0, 1, umh, 16, 1, 1, 1},
      {"deblock after equals sign", 50, 5, 0, "--profile high --deblock=-2:-1", cqp, 43, kAny,
       100, 0, 1, hex, kAny, kAny, -2, -1},
      {"several blanks", 50, 5, 0, "--profile high --me   dia", cqp, 43, kAny, 100, 0, 1, dia,
       kAny, kAny, kAny, kAny},
      // "--me" is found inside --merange, so "me" gets "ange", which x264
      // rejects; merange itself is not an option the text can set.
      {"merange before me", 50, 5, 0, "--profile high --merange 24 --me umh", cqp, 43, kAny, 100,
       0, 1, hex, 16, kAny, kAny, kAny},
      // An empty value for "cabac" is what x264's parser reads as off.
      {"cabac last", 50, 5, 0, "--profile main --cabac", cqp, 43, kAny, 77, 0, 0, kAny, kAny,
       kAny, kAny, kAny},
      {"cabac on", 50, 5, 0, "--profile main --cabac 1", cqp, 43, kAny, 77, 0, 1, kAny, kAny,
       kAny, kAny, kAny},
      // Level 0 brings its own motion settings; the fastest preset searches a diamond.
      {"level 0", 50, 0, 0, "", cqp, 43, kAny, 66, 0, 0, dia, 4, kAny, kAny, kAny},
      {"level 8", 50, 8, 0, "", cqp, 43, kAny, 66, 0, 0, umh, 24, kAny, kAny, kAny},
      {"level 9 is level 8", 50, 9, 0, "", cqp, 43, kAny, 66, 0, 0, umh, 24, kAny, kAny, kAny},
      {"level -1 is level 8", 50, -1, 0, "", cqp, 43, kAny, 66, 0, 0, umh, 24, kAny, kAny,
       kAny},
  };
  for (const ReadBackCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs its own object, because Init is refused while an encoder is open.
    Encoder encoder;
    ASSERT_TRUE(encoder.Init(c.rate, c.level, c.flags, c.options));
    const x264_param_t p = encoder.Parameters();
    EXPECT_EQ(p.rc.i_rc_method, c.rc_method);
    ExpectField(p.rc.i_qp_constant, c.qp, "qp");
    ExpectField(p.rc.i_bitrate, c.bitrate, "bitrate");
    EXPECT_EQ(encoder.ProfileIdc(), c.profile_idc);
    EXPECT_EQ(p.b_interlaced, c.interlaced);
    // Field order matters only for interlaced coding, so top field first is checked there and
    // ignored in progressive cases.
    ExpectField(p.b_tff, c.interlaced ? 1 : kAny, "tff");
    ExpectField(p.b_cabac, c.cabac, "cabac");
    ExpectField(p.analyse.i_me_method, c.me_method, "me_method");
    ExpectField(p.analyse.i_me_range, c.me_range, "me_range");
    ExpectField(p.analyse.i_weighted_pred, c.weightp, "weightp");
    ExpectField(p.i_deblocking_filter_alphac0, c.deblock_alpha, "deblock_alpha");
    ExpectField(p.i_deblocking_filter_beta, c.deblock_beta, "deblock_beta");
  }
}

TEST(H264EncoderInit, FieldsWrittenDirectlyAndTheKeyInterval) {
  Encoder encoder;
  // The key interval of 17 differs from the helper's default of 50, so the value read back must
  // have come through the argument.
  ASSERT_TRUE(encoder.Init(80, 3, 0, "", kWidth, kHeight, 17));
  const x264_param_t p = encoder.Parameters();
  EXPECT_EQ(p.i_width, kWidth);
  EXPECT_EQ(p.i_height, kHeight);
  // The mask removes the flag bits x264 keeps in the same field and leaves the colour format.
  EXPECT_EQ(p.i_csp & X264_CSP_MASK, X264_CSP_I420);
  EXPECT_EQ(p.b_vfr_input, 0);
  EXPECT_EQ(p.i_fps_num, 30000u);
  EXPECT_EQ(p.i_fps_den, 1001u);
  EXPECT_EQ(p.vui.i_sar_width, 10);
  EXPECT_EQ(p.vui.i_sar_height, 11);
  EXPECT_EQ(p.i_frame_total, 0);
  EXPECT_EQ(p.i_keyint_max, 17);
  EXPECT_EQ(p.i_threads, 1);
  EXPECT_EQ(p.i_bframe, 0);  // "zerolatency"
  EXPECT_EQ(encoder.encoder()->pixel_format(), PX_PIXEL_I420);
}

TEST(H264EncoderInit, ThreadCountIsOneUnlessX264Chooses) {
  Encoder one, own;
  ASSERT_TRUE(one.Init(50, 4, 0, ""));
  ASSERT_TRUE(own.Init(50, 4, PX_FLAG_AUTO_THREADS, ""));
  EXPECT_EQ(one.Parameters().i_threads, 1);
  // On a single processor x264 may itself settle on one thread, and hardware_concurrency() may
  // return 0 when the count is unknown; the comparison is skipped in both cases.
  if (std::thread::hardware_concurrency() > 1) {
    EXPECT_GT(own.Parameters().i_threads, 1);
  }
}

TEST(H264EncoderInit, LevelZeroSettingsOnlyForLevelZero) {
  struct Case {
    int32_t level;
    bool level0_settings;
  };
  for (const Case& c : {Case{0, true}, Case{1, false}, Case{5, false}}) {
    Encoder encoder;
    // A host's own bit 4 changes nothing at the other levels.
    ASSERT_TRUE(encoder.Init(50, c.level, PX_FLAG_LEVEL0, ""));
    const x264_param_t p = encoder.Parameters();
    // Comparing two truth values checks both directions: level 0 must have the reduced settings,
    // and levels 1 and 5 must not have them although the flag is passed.
    EXPECT_EQ(p.analyse.i_me_range == 4, c.level0_settings) << "level " << c.level;
    EXPECT_EQ(p.analyse.b_chroma_me == 0, c.level0_settings) << "level " << c.level;
    EXPECT_EQ(p.analyse.b_dct_decimate == 0, c.level0_settings) << "level " << c.level;
  }
  // Called directly, level 0 without bit 4 keeps the preset's settings.
  H264Encoder direct;
  // This goes past the exported function, through which level 0 gets a motion range of 4 even with
  // flags 0. Here the same level and flags leave the range at 16.
  ASSERT_TRUE(direct.InitEncoder(kWidth, kHeight, PX_PIXEL_I420, 50, 50, 0, 0, 1, 1, 25, 1, ""));
  x264_param_t p;
  x264_encoder_parameters(direct.context()->handle, &p);
  EXPECT_EQ(p.analyse.i_me_range, 16);
  EXPECT_EQ(p.analyse.b_chroma_me, 1);
  // No Encoder wrapper surrounds this object, so the test closes it itself.
  direct.ExitEncoder();
}

TEST(H264EncoderInit, NoPictureIsHeldBackAtAnyLevel) {
  const int32_t flag_sets[] = {0, PX_FLAG_AUTO_THREADS, PX_FLAG_AUTO_THREADS | PX_FLAG_INTERLACED,
                               PX_FLAG_BITRATE | PX_FLAG_AUTO_THREADS};
  for (int32_t level = 0; level <= 8; ++level) {
    for (int32_t flags : flag_sets) {
      Encoder encoder;
      // The same field is a bit rate in one mode and a quality in the other, so each mode gets a
      // value that suits it: 500 kbit/s or quality 60.
      const int32_t rate = (flags & PX_FLAG_BITRATE) != 0 ? 500 : 60;
      ASSERT_TRUE(encoder.Init(rate, level, flags, "--profile high"))
          << "level " << level << " flags " << flags;
      // Zero means x264 may return every picture in the call that supplied it. Frame threading or
      // B-frames would raise the number, which is why the automatic thread count and all nine
      // levels are tried.
      EXPECT_EQ(x264_encoder_maximum_delayed_frames(encoder.handle()), 0)
          << "level " << level << " flags " << flags;
    }
  }
}

// A snapshot of what a refused call must leave alone. The handle is compared only as an address,
// so a snapshot may outlive the x264 encoder it was taken from.
struct State {
  int32_t pixel_format, width, height, frame_counter;
  x264_t* handle;
};

State StateOf(const H264Encoder& encoder) {
  return {encoder.pixel_format(), encoder.width(), encoder.height(), encoder.frame_counter(),
          encoder.context()->handle};
}

void ExpectSameState(const State& a, const State& b) {
  EXPECT_EQ(a.pixel_format, b.pixel_format);
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  EXPECT_EQ(a.frame_counter, b.frame_counter);
  EXPECT_EQ(a.handle, b.handle);
}

class H264EncoderLife : public ::testing::Test {
 protected:
  // Every test encodes the same first clip frame, and the output buffer has the size the library's
  // macro gives for this picture size.
  H264EncoderLife()
      : picture_(px_clip_i420_bytes(kWidth, kHeight)), output_(PX_ENCODER_OUTPUT_BYTES(kWidth, kHeight)) {
    px_clip_frame_i420(picture_.data(), kWidth, kHeight, 0);
  }
  bool EncodeOne(Encoder& encoder) {
    int32_t length = -1;
    bool key = false;
    // A positive length is required as well as success, since success with no bytes would mean the
    // picture was held back. Starting at -1 makes a length that was never written fail too.
    return encoder.Encode(picture_.data(), output_.data(), &length, &key) && length > 0;
  }
  std::vector<uint8_t> picture_;
  std::vector<uint8_t> output_;
};

TEST_F(H264EncoderLife, InitWhileOpenChangesNothing) {
  Encoder encoder;
  ASSERT_TRUE(encoder.Init(50, 2, 0, ""));
  ASSERT_TRUE(EncodeOne(encoder));
  ASSERT_TRUE(EncodeOne(encoder));
  // Two pictures are encoded first so that the counter stands at 2; a reset to 0 by the refused
  // calls below would then show.
  const State before = StateOf(*encoder.encoder());
  // Apart from the size these arguments match the call that succeeded, so the refusal comes from
  // the encoder being open. The different size would show in the snapshot if it were stored.
  EXPECT_FALSE(encoder.Init(50, 2, 0, "", 640, 480));
  EXPECT_FALSE(encoder.Init(50, 2, 0, nullptr, 640, 480));
  ExpectSameState(StateOf(*encoder.encoder()), before);
  EXPECT_TRUE(EncodeOne(encoder));  // the open encoder goes on
  EXPECT_EQ(encoder.encoder()->frame_counter(), 3);
}

TEST_F(H264EncoderLife, NullOptionTextOrBadLevelChangesNothing) {
  Encoder fresh;
  // Also serves as the expected state for the directly built encoder at the end of the test, as a
  // new encoder starts with the same values in both cases.
  const State unopened = StateOf(*fresh.encoder());
  EXPECT_EQ(unopened.pixel_format, 1000);
  EXPECT_EQ(unopened.handle, nullptr);
  EXPECT_FALSE(fresh.Init(50, 2, 0, nullptr));
  ExpectSameState(StateOf(*fresh.encoder()), unopened);

  // A closed encoder keeps its last settings and counter through a refusal.
  Encoder used;
  ASSERT_TRUE(used.Init(50, 2, 0, ""));
  ASSERT_TRUE(EncodeOne(used));
  ASSERT_TRUE(EncodeOne(used));
  used.Exit();
  const State closed = StateOf(*used.encoder());
  EXPECT_EQ(closed.frame_counter, 2);
  // The new size of 640x480 would show up in the state if it were stored before the null text is
  // refused.
  EXPECT_FALSE(used.Init(50, 2, 0, nullptr, 640, 480));
  ExpectSameState(StateOf(*used.encoder()), closed);

  // The levels outside 0 to 8 reach the encoder only when it is called directly.
  H264Encoder direct;
  // The values next to the valid range and the two extremes of the type. The exported function
  // opens -1 and 9 as level 8, while the encoder itself refuses them.
  for (int32_t level : {-1, 9, INT32_MIN, INT32_MAX}) {
    EXPECT_FALSE(direct.InitEncoder(kWidth, kHeight, PX_PIXEL_I420, 50, 50, level, 0, 1, 1, 25,
                                    1, ""));
    ExpectSameState(StateOf(direct), unopened);
  }
}

TEST_F(H264EncoderLife, EncodeOnlyWhileOpen) {
  Encoder encoder;
  const uint8_t* y = picture_.data();
  const uint8_t* u = y + kWidth * kHeight;
  const uint8_t* v = u + kWidth * kHeight / 4;
  for (int round = 0; round < 2; ++round) {  // before the first init, then after exit
    // The fill pattern, the length of -7 and the key flag set to true are marks: a refused call
    // that writes any of the three outputs disturbs them.
    std::fill(output_.begin(), output_.end(), 0xA5);
    int32_t length = -7;
    bool key = true;
    // The planes are passed straight to the exported function, because the wrapper's Encode works
    // out their addresses from the encoder's size and the first round has no initialised size yet.
    EXPECT_FALSE(PX_Encoder_EncodeVF(encoder.object(), PX_CODEC_H264_ENCODER, y, u, v,
                                     output_.data(), &length, &key, false));
    // The single picture of the first round is still counted after Exit, so closing does not reset
    // the counter.
    EXPECT_EQ(encoder.encoder()->frame_counter(), round == 0 ? 0 : 1);
    EXPECT_EQ(length, -7);
    EXPECT_TRUE(key);
    EXPECT_EQ(std::count(output_.begin(), output_.end(), 0xA5),
              static_cast<std::ptrdiff_t>(output_.size()));
    ASSERT_TRUE(encoder.Init(50, 2, 0, ""));
    ASSERT_TRUE(EncodeOne(encoder));
    encoder.Exit();
    encoder.Exit();  // the second does nothing
    EXPECT_EQ(encoder.handle(), nullptr);
  }
}

TEST_F(H264EncoderLife, NullPlaneOrOutputIsRefusedUnwritten) {
  Encoder encoder;
  ASSERT_TRUE(encoder.Init(50, 2, 0, ""));
  // The first picture takes the stream's opening key frame, so the key flag of the next accepted
  // picture can show whether the refusals disturbed anything.
  ASSERT_TRUE(EncodeOne(encoder));
  const uint8_t* y = picture_.data();
  const uint8_t* u = y + kWidth * kHeight;
  const uint8_t* v = u + kWidth * kHeight / 4;
  struct Case {
    const uint8_t *y, *u, *v;
    bool output;
  };
  // Each case has exactly one null pointer, so every check is tried alone with the other arguments
  // valid.
  const Case cases[] = {{nullptr, u, v, true}, {y, nullptr, v, true}, {y, u, nullptr, true},
                        {y, u, v, false}};
  for (const Case& c : cases) {
    std::fill(output_.begin(), output_.end(), 0x5A);
    int32_t length = -7;
    bool key = true;
    EXPECT_FALSE(PX_Encoder_EncodeVF(encoder.object(), PX_CODEC_H264_ENCODER, c.y, c.u, c.v,
                                     c.output ? output_.data() : nullptr, &length, &key, true));
    EXPECT_EQ(length, -7);
    EXPECT_TRUE(key);
    EXPECT_EQ(std::count(output_.begin(), output_.end(), 0x5A),
              static_cast<std::ptrdiff_t>(output_.size()));
    EXPECT_EQ(encoder.encoder()->frame_counter(), 1);  // the time stamp does not move
  }
  // The refusals left no trace in the stream: the next picture is a P frame.
  int32_t length = 0;
  // Starts as true so that the false expected below must have been written by the call. With a key
  // interval of 50 the second picture is not due to be a key frame.
  bool key = true;
  ASSERT_TRUE(encoder.Encode(picture_.data(), output_.data(), &length, &key));
  EXPECT_FALSE(key);
  EXPECT_EQ(encoder.encoder()->frame_counter(), 2);
}

}  // namespace
