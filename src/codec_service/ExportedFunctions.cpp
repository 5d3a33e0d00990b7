// The module's ten exported functions: type tests and dispatch to the adapters.
#include "parvenix.h"

#include "H264Decoder/H264Decoder.h"
#include "H264Decoder/H264Encoder.h"
#include "Library/Allocation.h"
#include "Library/Tools.h"
#include "codec_service/EncoderObject.h"
#include "codec_service/JpegDecoder.h"
#include "codec_service/Mpeg4Decoder.h"
#include "codec_service/Mpeg4Encoder.h"
#include "platform/ModuleEntry.h"

namespace {

bool IsDecoderType(int32_t type) { return type == kCodecMpeg4Decoder || type == kCodecH264Decoder; }

// The encoder functions accept the argument 2 or 3 and then follow the type
// the object was created with.
EncoderObject* AsEncoder(void* object, int32_t type) {
  // The range test relies on the two encoder codes being neighbours, 2 and 3. The argument is only
  // a gate: 3 passed with an object created as 2 is accepted, and the callers then branch on the
  // stored type.
  if (type < kCodecMpeg4Encoder || type > kCodecH264Encoder || object == nullptr) return nullptr;
  return static_cast<EncoderObject*>(object);
}

// A failed adapter allocation still returns the record, with both adapter pointers null.
// Initialising and encoding then return false, exiting does nothing, and the host still has to
// destroy the object.
void* CreateEncoderObject(int32_t type) {
  auto* encoder = NewObject<EncoderObject>(EncoderObject{type, nullptr, nullptr, 0, 0, 0});
  if (encoder == nullptr) return nullptr;
  if (type == kCodecMpeg4Encoder)
    encoder->mpeg4 = NewObject<Mpeg4Encoder>();
  else
    encoder->h264 = NewObject<H264Encoder>();
  return encoder;
}

}  // namespace

extern "C" {

// What the pointer refers to depends on the type: the decoder adapter itself for 0 and 1, an
// EncoderObject wrapping the adapter for 2 and 3. The host owns the result and gives it back to
// PX_DestroyObject.
PX_API void* PX_CALL PX_CreateObject(int32_t type, int32_t /*reserved*/) {
  switch (static_cast<uint32_t>(type)) {
    case kCodecMpeg4Decoder:
      return NewObject<Mpeg4Decoder>();
    case kCodecH264Decoder:
      return NewObject<H264Decoder>();
    case kCodecMpeg4Encoder:
    case kCodecH264Encoder:
      return CreateEncoderObject(type);
    default:
      return nullptr;
  }
}

// The void pointer carries no type, so a decoder must come back with the type it was created with,
// since that alone picks the destructor. Types 2 and 3 share one branch and are interchangeable
// here; an unknown type releases nothing.
PX_API void PX_CALL PX_DestroyObject(void* object, int32_t type) {
  if (object == nullptr) return;
  switch (static_cast<uint32_t>(type)) {
    case kCodecMpeg4Decoder:
      delete static_cast<Mpeg4Decoder*>(object);
      break;
    case kCodecH264Decoder:
      delete static_cast<H264Decoder*>(object);
      break;
    case kCodecMpeg4Encoder:
    case kCodecH264Encoder: {
      auto* encoder = static_cast<EncoderObject*>(object);
      // At most one of the two adapters is set, and deleting a null pointer does nothing, so no
      // type test is needed. Both go before the record that holds their pointers.
      delete encoder->mpeg4;
      delete encoder->h264;
      delete encoder;
      break;
    }
    default:
      break;
  }
}

// Unlike the encoder calls, there is no stored type to follow: the argument decides the cast, so
// it must be the one used at creation. The same holds for the exit and decode calls below.
PX_API bool PX_CALL PX_Decoder_InitDecoder(void* object, int32_t type, int32_t width,
                                           int32_t height, int32_t pixel_format) {
  if (!IsDecoderType(type) || object == nullptr) return false;
  if (type == kCodecMpeg4Decoder)
    return static_cast<Mpeg4Decoder*>(object)->InitDecoder(width, height, pixel_format);
  return static_cast<H264Decoder*>(object)->InitDecoder(width, height, pixel_format);
}

PX_API void PX_CALL PX_Decoder_ExitDecoder(void* object, int32_t type) {
  if (!IsDecoderType(type) || object == nullptr) return;
  if (type == kCodecMpeg4Decoder)
    static_cast<Mpeg4Decoder*>(object)->ExitDecoder();
  else
    static_cast<H264Decoder*>(object)->ExitDecoder();
}

PX_API bool PX_CALL PX_Decoder_DecodeVideoFrame(void* object, int32_t type, const void* data,
                                                int32_t length, void* output, bool flip,
                                                int32_t postprocessing) {
  if (!IsDecoderType(type) || object == nullptr) return false;
  if (type == kCodecMpeg4Decoder)
    return static_cast<Mpeg4Decoder*>(object)->DecodeVideoFrame(data, length, output, flip,
                                                                postprocessing);
  return static_cast<H264Decoder*>(object)->DecodeVideoFrame(data, length, output, flip,
                                                             postprocessing);
}

// The aspect ratio and options reach only the H.264 encoder. For MPEG-4, level and flags are not
// part of opening; they are kept in the record and passed along with each frame.
PX_API bool PX_CALL PX_Encoder_InitEncoder(void* object, int32_t type, int32_t width,
                                           int32_t height, int32_t pixel_format, int32_t rate,
                                           int32_t key_interval, int32_t level, int32_t flags,
                                           int32_t sar_width, int32_t sar_height,
                                           int32_t fps_num, int32_t fps_den,
                                           const char* options) {
  EncoderObject* encoder = AsEncoder(object, type);
  if (encoder == nullptr) return false;
  if (encoder->type == kCodecMpeg4Encoder) {
    if (encoder->mpeg4 == nullptr) return false;
    // Stored only when the encoder opens: a refused initialisation, also one
    // while open, leaves the frames' settings as they were.
    if (!encoder->mpeg4->InitEncoder(width, height, pixel_format, rate, key_interval, fps_num,
                                     fps_den))
      return false;
    encoder->rate = rate;
    // Kept as the host gave it, even outside 0 to 8; the clamping happens when a frame is encoded.
    encoder->level = level;
    encoder->flags = static_cast<EncoderFlags>(flags);
    return true;
  }
  if (encoder->type == kCodecH264Encoder) {
    if (encoder->h264 == nullptr) return false;
    // Level 0 with flags 0x2 becomes level 0 with flags 0x12; level 9 or -1 becomes 8 with the
    // flags unchanged. The result goes to the encoder here and is not stored, so
    // PX_Encoder_EncodeVF passes no settings for H.264.
    const H264LevelSettings settings = H264LevelRule(level, static_cast<EncoderFlags>(flags));
    return encoder->h264->InitEncoder(width, height, pixel_format, rate, key_interval,
                                      settings.level, settings.flags, sar_width, sar_height,
                                      fps_num, fps_den, options);
  }
  return false;
}

PX_API void PX_CALL PX_Encoder_ExitEncoder(void* object, int32_t type) {
  EncoderObject* encoder = AsEncoder(object, type);
  if (encoder == nullptr) return;
  if (encoder->type == kCodecMpeg4Encoder && encoder->mpeg4 != nullptr)
    encoder->mpeg4->ExitEncoder();
  else if (encoder->type == kCodecH264Encoder && encoder->h264 != nullptr)
    encoder->h264->ExitEncoder();
}

PX_API bool PX_CALL PX_Encoder_EncodeVF(void* object, int32_t type, const void* plane0,
                                        const void* plane1, const void* plane2, void* output,
                                        int32_t* length, bool* key_frame, bool force_key_frame) {
  EncoderObject* encoder = AsEncoder(object, type);
  if (encoder == nullptr) return false;
  if (encoder->type == kCodecMpeg4Encoder) {
    if (encoder->mpeg4 == nullptr) return false;
    // The preset is worked out anew for each frame from the stored level: 4 gives 3.11 + 0.5, cut
    // to 3, and 8 gives 6.22 + 0.5, cut to 6.
    return encoder->mpeg4->EncodeVF(plane0, plane1, plane2, output, length, key_frame,
                                    force_key_frame, false, encoder->rate,
                                    Mpeg4PresetForLevel(encoder->level), encoder->flags);
  }
  if (encoder->type == kCodecH264Encoder) {
    if (encoder->h264 == nullptr) return false;
    return encoder->h264->EncodeVF(plane0, plane1, plane2, output, length, key_frame,
                                   force_key_frame);
  }
  return false;
}

PX_API bool PX_CALL PX_DecodeJPEG(const void* data, int32_t length, int32_t pixel_format,
                                  void* output, int32_t output_size, int32_t* width,
                                  int32_t* height, bool bottom_up, int32_t accurate) {
  // The last argument is inverted: `accurate` of 0 selects the fast decode, any other value the
  // accurate one. No codec object is involved, and concurrent callers wait for each other.
  return DecodeJPEGLocked(data, length, pixel_format, output, output_size, width, height,
                          bottom_up, accurate == 0);
}

PX_API void* PX_CALL PX_MemCopy(void* destination, const void* source, int32_t count) {
  // Null pointers are tested before the count, so a null pointer is fatal even with a count of 0.
  return MemCopy(destination, source, count);
}

}  // extern "C"

// The module entry has nothing to do for any reason it is called with.
PX_MODULE_ENTRY DllMain(void* /*instance*/, uint32_t /*reason*/, void* /*reserved*/) { return 1; }
