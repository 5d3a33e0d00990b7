// PX_Decoder_DecodeVideoFrame for MPEG-4 (type 0) on hostile input.
//
// Input: one byte of settings, then an MPEG-4 elementary stream. Settings:
// bits 0-1 the output format (RGB 5-5-5, BGR24, YUY2, I420), bit 2 flip,
// bits 3-5 the post-processing level less 1 (-1 to 6), bit 6 the picture
// size (64x48 or 96x64). The stream is cut into frames where a start code
// follows a picture, as a host hands them over, and each frame is decoded in
// turn by a decoder opened for this input alone, so every input replays on
// its own. Memory stays bounded: one decoder at a time, with its fixed
// scratch and an input buffer no larger than the input.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "parvenix.h"

namespace {

const int32_t kFormats[4] = {PX_PIXEL_RGB555, PX_PIXEL_BGR24, PX_PIXEL_YUY2, PX_PIXEL_I420};

size_t PictureBytes(int32_t format, size_t width, size_t height) {
  switch (format) {
    case PX_PIXEL_RGB555:
    case PX_PIXEL_YUY2:
      return 2 * width * height;
    case PX_PIXEL_BGR24:
      return 3 * width * height;
    default:
      return 3 * width * height / 2;
  }
}

bool PictureStartAt(const uint8_t* data, size_t size, size_t i) {
  return i + 3 < size && data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 &&
         data[i + 3] == 0xb6;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (size_t{1} << 24)) return 0;
  const uint8_t settings = data[0];
  const int32_t format = kFormats[settings & 3];
  const bool flip = (settings & 4) != 0;
  const int32_t postprocessing = ((settings >> 3) & 7) - 1;
  const int32_t width = (settings & 0x40) != 0 ? 96 : 64;
  const int32_t height = (settings & 0x40) != 0 ? 64 : 48;
  const uint8_t* stream = data + 1;
  const size_t length = size - 1;

  void* decoder = PX_CreateObject(PX_CODEC_MPEG4_DECODER, 0);
  if (decoder == nullptr) return 0;
  if (!PX_Decoder_InitDecoder(decoder, PX_CODEC_MPEG4_DECODER, width, height, format)) {
    PX_DestroyObject(decoder, PX_CODEC_MPEG4_DECODER);
    return 0;
  }
  // Exactly one picture: any write beyond it is caught by AddressSanitizer.
  std::vector<uint8_t> picture(PictureBytes(format, static_cast<size_t>(width),
                                            static_cast<size_t>(height)));
  unsigned checksum = 0;
  size_t begin = 0;
  bool picture_seen = false;
  for (size_t i = 0; i <= length; ++i) {
    const bool at_end = i == length;
    const bool start_code = !at_end && i + 2 < length && stream[i] == 0 && stream[i + 1] == 0 &&
                            stream[i + 2] == 1;
    if (!at_end && !start_code) continue;
    if (at_end || picture_seen) {
      if (PX_Decoder_DecodeVideoFrame(decoder, PX_CODEC_MPEG4_DECODER, stream + begin,
                                      static_cast<int32_t>(i - begin), picture.data(), flip,
                                      postprocessing)) {
        for (uint8_t byte : picture) checksum += byte;  // every byte handed over is read
      }
      begin = i;
      picture_seen = false;
    }
    if (!at_end && PictureStartAt(stream, length, i)) picture_seen = true;
  }
  PX_Decoder_ExitDecoder(decoder, PX_CODEC_MPEG4_DECODER);
  PX_DestroyObject(decoder, PX_CODEC_MPEG4_DECODER);
  volatile unsigned sink = checksum;
  (void)sink;
  return 0;
}
