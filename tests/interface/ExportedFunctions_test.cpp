// The exported functions' own rules: type tests, encoder objects, and the
// level rules of both encoder kinds.
#include "parvenix.h"

#include <gtest/gtest.h>

#include "codec_service/EncoderObject.h"
#include "platform/ModuleEntry.h"

namespace {

TEST(CreateObject, AcceptsTypesZeroToThreeOnly) {
  for (int32_t type : {-1, 4, 7, INT32_MIN, INT32_MAX}) {
    EXPECT_EQ(PX_CreateObject(type, 0), nullptr) << "type " << type;
  }
  for (int32_t type : {0, 1, 2, 3}) {
    // Creation has to succeed with 12345 as the second argument here, while the other tests pass
    // 0.
    void* object = PX_CreateObject(type, 12345);
    ASSERT_NE(object, nullptr) << "type " << type;
    PX_DestroyObject(object, type);
  }
}

TEST(CreateObject, EncoderObjectHoldsItsTypeAndOneEncoder) {
  for (int32_t type : {PX_CODEC_MPEG4_ENCODER, PX_CODEC_H264_ENCODER}) {
    auto* object = static_cast<EncoderObject*>(PX_CreateObject(type, 0));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->type, type);
    // Both sides are compared as truth values: for the MPEG-4 type this line expects a non-null
    // pointer and the next a null one, and for H.264 the reverse, so exactly one encoder is set.
    EXPECT_EQ(object->mpeg4 != nullptr, type == PX_CODEC_MPEG4_ENCODER);
    EXPECT_EQ(object->h264 != nullptr, type == PX_CODEC_H264_ENCODER);
    EXPECT_EQ(object->rate, 0);
    EXPECT_EQ(object->level, 0);
    EXPECT_EQ(object->flags, 0u);
    PX_DestroyObject(object, type);
  }
}

TEST(DestroyObject, NullObjectOrUnknownTypeDoesNothing) {
  PX_DestroyObject(nullptr, PX_CODEC_H264_DECODER);
  void* object = PX_CreateObject(PX_CODEC_MPEG4_ENCODER, 0);
  PX_DestroyObject(object, 7);  // refused: the object stays usable
  // Goes through the object after the refused destroy. If type 7 had released it, this would touch
  // freed memory and the destroy below would free it twice.
  EXPECT_FALSE(PX_Encoder_EncodeVF(object, PX_CODEC_MPEG4_ENCODER, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, false));
  PX_DestroyObject(object, PX_CODEC_MPEG4_ENCODER);
}

TEST(TypeTests, DecoderFunctionsRefuseEncoderTypes) {
  auto* object = static_cast<EncoderObject*>(PX_CreateObject(PX_CODEC_MPEG4_ENCODER, 0));
  // Taken before the loop as a reference; only its type and its mpeg4 pointer value are compared
  // afterwards.
  const EncoderObject before = *object;
  // Besides the two encoder types, -1 and 4 lie just outside either end of the accepted range 0 to
  // 3.
  for (int32_t type : {2, 3, -1, 4}) {
    EXPECT_FALSE(PX_Decoder_InitDecoder(object, type, 64, 64, PX_PIXEL_I420));
    EXPECT_FALSE(PX_Decoder_DecodeVideoFrame(object, type, "x", 1, nullptr, false, 0));
    // Exit has no result to test, so a wrong release would have to show in the field checks after
    // the loop or in the final destroy.
    PX_Decoder_ExitDecoder(object, type);
  }
  EXPECT_EQ(object->type, before.type);
  EXPECT_EQ(object->mpeg4, before.mpeg4);
  PX_DestroyObject(object, PX_CODEC_MPEG4_ENCODER);
}

TEST(TypeTests, EncoderFunctionsRefuseDecoderTypes) {
  void* object = PX_CreateObject(PX_CODEC_MPEG4_ENCODER, 0);
  for (int32_t type : {0, 1, -1, 4}) {
    EXPECT_FALSE(PX_Encoder_InitEncoder(object, type, 64, 64, PX_PIXEL_I420, 50, 10, 4, 0, 1, 1,
                                        25, 1, ""));
    EXPECT_FALSE(PX_Encoder_EncodeVF(object, type, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, false));
    PX_Encoder_ExitEncoder(object, type);
  }
  PX_DestroyObject(object, PX_CODEC_MPEG4_ENCODER);
}

TEST(TypeTests, DecoderExitOnUnopenedDecoderDoesNothing) {
  for (int32_t type : {PX_CODEC_MPEG4_DECODER, PX_CODEC_H264_DECODER}) {
    void* object = PX_CreateObject(type, 0);
    PX_Decoder_ExitDecoder(object, type);
    // The second call checks that exit may be repeated, and the destroy after it must still work.
    PX_Decoder_ExitDecoder(object, type);
    PX_DestroyObject(object, type);
  }
}

TEST(LevelRules, Mpeg4PresetFromStoredLevel) {
  // The table covers each step and both ends: everything up to 0 gives preset 0, levels 2 and 3
  // share preset 2, 6 and 7 share 5, and everything from 8 up gives 6.
  const struct {
    int32_t level, preset;
  } cases[] = {{-5, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 3},  {5, 4},
               {6, 5},  {7, 5}, {8, 6}, {9, 6}, {100, 6}, {INT32_MIN, 0}, {INT32_MAX, 6}};
  for (const auto& c : cases) EXPECT_EQ(Mpeg4PresetForLevel(c.level), c.preset) << c.level;
}

TEST(LevelRules, H264LevelAndFlags) {
  // Level 0 adds flag 0x10 to those given, so 0x5 becomes 0x15. Levels 1 to 8 keep their flags and
  // level, and anything outside 0 to 8 becomes 8. A negative level therefore ends at the top here,
  // unlike the MPEG-4 rule, where it ends at 0.
  const struct {
    int32_t level;
    EncoderFlags flags;
    int32_t level_passed;
    EncoderFlags flags_passed;
  } cases[] = {
      {0, 0x0, 0, 0x10}, {0, 0x5, 0, 0x15},  {1, 0x0, 1, 0x0},  {5, 0x10, 5, 0x10},
      {8, 0x3, 8, 0x3},  {9, 0x0, 8, 0x0},   {-1, 0x0, 8, 0x0}, {-1, 0x10, 8, 0x10},
      {INT32_MAX, 0x2, 8, 0x2},
  };
  for (const auto& c : cases) {
    const H264LevelSettings settings = H264LevelRule(c.level, c.flags);
    EXPECT_EQ(settings.level, c.level_passed) << c.level;
    EXPECT_EQ(settings.flags, c.flags_passed) << c.level;
  }
}

TEST(ModuleEntry, SucceedsForEveryReason) {
  // 77 stands beside the four named reasons to show that an unknown one succeeds too.
  for (uint32_t reason : {kDllProcessDetach, kDllProcessAttach, kDllThreadAttach,
                          kDllThreadDetach, 77u})
    EXPECT_NE(DllMain(nullptr, reason, nullptr), 0);
}

}  // namespace
