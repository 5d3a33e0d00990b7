/*
 * Runs the generated clip through one codec object per call and returns plain vectors. Both
 * functions keep the same order: create, init, one call per picture or frame, exit, destroy. Exit
 * is reached just when init succeeded, while destroy follows every successful create, so failed
 * runs release their object too.
 */
#include "support/CodecCycle.h"

#include "clip.h"
#include "parvenix.h"

CodedFrames EncodeClipFrames(int32_t type, int width, int height, int frames, int32_t flags) {
  CodedFrames out;
  void* encoder = PX_CreateObject(type, 0);
  if (encoder == nullptr) return out;
  if (PX_Encoder_InitEncoder(encoder, type, width, height, PX_PIXEL_I420, 80, 25, 2, flags, 1, 1,
                             25, 1, "")) {
    std::vector<uint8_t> picture(px_clip_i420_bytes(width, height));
    std::vector<uint8_t> frame(PX_ENCODER_OUTPUT_BYTES(width, height));
    const size_t luma = static_cast<size_t>(width) * static_cast<size_t>(height);
    // I420 planes lie back to back: at 128x96, luma takes 12288 bytes, so U starts there and V
    // 3072 bytes later.
    uint8_t* u = picture.data() + luma;
    uint8_t* v = u + luma / 4;
    for (int i = 0; i < frames; ++i) {
      px_clip_frame_i420(picture.data(), width, height, i);
      int32_t length = 0;
      bool key = false;
      if (!PX_Encoder_EncodeVF(encoder, type, picture.data(), u, v, frame.data(), &length, &key,
                               false) ||
          length <= 0) {
        // A partial stream is never returned; leaving by break still reaches exit and destroy.
        out.clear();
        break;
      }
      out.emplace_back(frame.begin(), frame.begin() + length);
    }
    PX_Encoder_ExitEncoder(encoder, type);
  }
  PX_DestroyObject(encoder, type);
  return out;
}

int DecodeFrames(int32_t type, const CodedFrames& frames, int width, int height,
                 std::vector<uint8_t>* last) {
  void* decoder = PX_CreateObject(type, 0);
  if (decoder == nullptr) return -1;
  // Tells a decoder that did not open (-1) from one that opened and gave no picture (0).
  int pictures = -1;
  if (PX_Decoder_InitDecoder(decoder, type, width, height, PX_PIXEL_I420)) {
    pictures = 0;
    std::vector<uint8_t> picture(px_clip_i420_bytes(width, height));
    for (const std::vector<uint8_t>& frame : frames) {
      if (PX_Decoder_DecodeVideoFrame(decoder, type, frame.data(),
                                      static_cast<int32_t>(frame.size()), picture.data(), false,
                                      0))
        ++pictures;
    }
    // With empty `frames` this hands back a zero-filled picture.
    if (last != nullptr) *last = picture;
    PX_Decoder_ExitDecoder(decoder, type);
  }
  PX_DestroyObject(decoder, type);
  return pictures;
}
