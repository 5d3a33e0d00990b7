/*
 * Turns one encode request into the frame structure that XviD reads. BuildMpeg4Frame checks the
 * preset, has Mpeg4InputLayoutFor translate pixel format and width, then takes the flag words from
 * three parallel tables and settles the quantiser. Nothing is kept between calls, so frames built
 * for different encoders do not affect each other.
 */
#include "codec_service/Mpeg4EncoderPresets.h"

#include <limits>

#include "codec_service/XvidGlobal.h"

const int Mpeg4VolPresets[kMpeg4PresetCount] = {
    0,
    0,
    0,
    XVID_VOL_GMC,
    XVID_VOL_MPEGQUANT,
    XVID_VOL_MPEGQUANT,
    XVID_VOL_MPEGQUANT | XVID_VOL_QUARTERPEL,
};

// Rows must agree with Mpeg4MotionPresets: half-pel starts at preset 2 in both tables, and INTER4V
// starts at preset 3, where the 8x8 searches begin.
const int Mpeg4VopPresets[kMpeg4PresetCount] = {
    0,
    0,
    XVID_VOP_HALFPEL,
    XVID_VOP_HALFPEL | XVID_VOP_INTER4V | XVID_VOP_TRELLISQUANT | XVID_VOP_CARTOON,
    XVID_VOP_HALFPEL | XVID_VOP_INTER4V | XVID_VOP_TRELLISQUANT,
    XVID_VOP_HALFPEL | XVID_VOP_INTER4V | XVID_VOP_TRELLISQUANT,
    XVID_VOP_HALFPEL | XVID_VOP_INTER4V | XVID_VOP_TRELLISQUANT | XVID_VOP_HQACPRED,
};

namespace {

constexpr int kMotionFull8 = XVID_ME_ADVANCEDDIAMOND16 | XVID_ME_ADVANCEDDIAMOND8 |
                             XVID_ME_HALFPELREFINE16 | XVID_ME_HALFPELREFINE8;
// The B-frame flag changes nothing while Mpeg4Encoder opens XviD with max_bframes 0.
constexpr int kMotionChroma = kMotionFull8 | XVID_ME_CHROMA_PVOP | XVID_ME_CHROMA_BVOP;

}  // namespace

// Only preset 6 refines to quarter-pel, because only its VOL entry sets XVID_VOL_QUARTERPEL.
const int Mpeg4MotionPresets[kMpeg4PresetCount] = {
    0,
    XVID_ME_ADVANCEDDIAMOND16,
    XVID_ME_ADVANCEDDIAMOND16 | XVID_ME_HALFPELREFINE16,
    kMotionFull8,
    kMotionChroma,
    kMotionChroma,
    kMotionChroma | XVID_ME_QUARTERPELREFINE16 | XVID_ME_QUARTERPELREFINE8 |
        XVID_ME_EXTSEARCH16 | XVID_ME_EXTSEARCH8,
};

int32_t Mpeg4QuantFromQuality(int32_t quality) {
  // In double precision, so that no quality overflows: 100 - quality spread
  // over 30 quantiser steps from 2.5, cut toward zero.
  double loss = 100.0 - static_cast<double>(quality);
  // Qualities outside 0 to 100 act like the nearest end. Quality 100 gives 2.5, cut to 2; 50 gives
  // 14.85 + 2.5 = 17.35, cut to 17; 0 gives 32.2, cut to 32.
  if (loss < 0.0) loss = 0.0;
  if (loss > 100.0) loss = 100.0;
  return static_cast<int32_t>(loss / 101.0 * 30.0 + 2.5);
}

bool Mpeg4InputLayoutFor(int32_t pixel_format, int32_t width, Mpeg4InputLayout* layout) {
  int64_t bytes_per_pixel;
  switch (pixel_format) {
    case kPixelRgb555:
      layout->colour_space = XVID_CSP_RGB555;
      bytes_per_pixel = 2;
      break;
    case kPixelBgr24:
      layout->colour_space = XVID_CSP_BGR;
      bytes_per_pixel = 3;
      break;
    case kPixelYuy2:
      layout->colour_space = XVID_CSP_YUY2;
      bytes_per_pixel = 2;
      break;
    case kPixelI420:
      // The luma stride; XviD finds both chroma planes after the luma plane.
      layout->colour_space = XVID_CSP_I420;
      bytes_per_pixel = 1;
      break;
    default:
      return false;
  }
  // The product is 64-bit, so a huge width is caught by the test below instead of wrapping: BGR24
  // at width 715827883 needs 2147483649 bytes, two above the int limit. A negative width shows up
  // as a negative stride.
  const int64_t stride = bytes_per_pixel * width;
  if (stride < 0 || stride > std::numeric_limits<int>::max()) return false;
  layout->stride = static_cast<int>(stride);
  return true;
}

bool BuildMpeg4Frame(const Mpeg4FrameRequest& request, xvid_enc_frame_t* frame) {
  *frame = xvid_enc_frame_t{};
  frame->version = kXvidApiVersion;
  // Must come before the table lookups below, which index with the preset unchecked.
  if (request.preset < 0 || request.preset >= kMpeg4PresetCount) return false;
  Mpeg4InputLayout layout;
  if (!Mpeg4InputLayoutFor(request.pixel_format, request.width, &layout)) return false;

  frame->input.csp = layout.colour_space;
  // Flipping is a bit in the colour space; the stride stays positive and plane 0 still points at
  // the start of the picture.
  if (request.flip) frame->input.csp |= XVID_CSP_VFLIP;
  frame->input.plane[0] = const_cast<void*>(request.plane0);
  frame->input.stride[0] = layout.stride;
  // For the packed formats planes 1 and 2 stay null from the zeroing above, whatever the request
  // holds.
  if (request.pixel_format == kPixelI420) {
    // Handed over as the host gave them; XviD reads the whole picture at plane 0.
    frame->input.plane[1] = const_cast<void*>(request.plane1);
    frame->input.plane[2] = const_cast<void*>(request.plane2);
  }

  frame->type = request.force_key_frame ? XVID_TYPE_IVOP : XVID_TYPE_AUTO;
  frame->vol_flags = Mpeg4VolPresets[request.preset];
  frame->vop_flags = Mpeg4VopPresets[request.preset];
  frame->motion = Mpeg4MotionPresets[request.preset];
  // Added on top of any preset: the VOL flag turns interlaced coding on, and the VOP flag gives
  // the field order.
  if (request.flags & kFlagInterlaced) {
    frame->vol_flags |= XVID_VOL_INTERLACING;
    frame->vop_flags |= XVID_VOP_TOPFIELDFIRST;
  }

  // Quantiser 0 hands each frame's choice to the one-pass rate control.
  frame->quant = (request.flags & kFlagBitRate) ? 0 : Mpeg4QuantFromQuality(request.quality);

  frame->bitstream = request.output;
  frame->length = -1;  // XviD is not told the size of the host's buffer
  return true;
}
