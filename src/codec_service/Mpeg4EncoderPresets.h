// What the MPEG-4 encoder asks of XviD for one frame: the seven speed/quality
// presets, the quantiser from a quality, the input layout of each pixel
// format, and the frame parameters built from them (without encoding, so that
// they can be checked on their own).
#ifndef PARVENIX_CODEC_SERVICE_MPEG4_ENCODER_PRESETS_H
#define PARVENIX_CODEC_SERVICE_MPEG4_ENCODER_PRESETS_H

#include <xvid.h>

#include <cstdint>

#include "codec_service/EncoderFlags.h"

constexpr int32_t kMpeg4PresetCount = 7;

// XviD's VOL, VOP and motion-search flag words, indexed by the preset 0 to 6.
extern const int Mpeg4VolPresets[kMpeg4PresetCount];
extern const int Mpeg4VopPresets[kMpeg4PresetCount];
extern const int Mpeg4MotionPresets[kMpeg4PresetCount];

// The fixed frame quantiser for a quality (100 best, 0 worst): 2 to 32.
int32_t Mpeg4QuantFromQuality(int32_t quality);

// How XviD reads a picture of a pixel format: its colour space and the row
// stride in bytes of plane 0.
struct Mpeg4InputLayout {
  int colour_space;
  int stride;
};

// False for a pixel format that the encoder does not take, or a stride that
// does not fit XviD's int.
bool Mpeg4InputLayoutFor(int32_t pixel_format, int32_t width, Mpeg4InputLayout* layout);

// One frame as the host hands it over, with the settings it is coded with.
struct Mpeg4FrameRequest {
  const void* plane0 = nullptr;
  const void* plane1 = nullptr;
  const void* plane2 = nullptr;
  void* output = nullptr;
  int32_t pixel_format = kPixelNone;
  int32_t width = 0;
  bool force_key_frame = false;
  bool flip = false;
  int32_t quality = 0;
  int32_t preset = 0;
  EncoderFlags flags = 0;
};

// Fills `frame` for XVID_ENC_ENCODE: zeroed, the version, then the fields the
// request decides. False for a preset outside 0 to 6 or a pixel format that
// the encoder does not take; `frame` then holds the version only.
bool BuildMpeg4Frame(const Mpeg4FrameRequest& request, xvid_enc_frame_t* frame);

#endif
