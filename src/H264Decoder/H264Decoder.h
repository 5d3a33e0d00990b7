// H.264 decoding of one access unit per call through libavcodec, written into
// the host's buffer as I420, YUY2 or BGR24.
#ifndef PARVENIX_H264_DECODER_H
#define PARVENIX_H264_DECODER_H

#include <cstdint>

#include "Library/AlignedBuffer.h"

struct AVCodec;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;

class H264Decoder {
 public:
  // Registers libavcodec's codecs at the first creation in the process.
  H264Decoder();
  // Destroying a decoder that is still open is a broken rule: program_bug.
  ~H264Decoder();
  H264Decoder(const H264Decoder&) = delete;
  H264Decoder& operator=(const H264Decoder&) = delete;

  // Opens a decoding context for pictures of width x height written in
  // `pixel_format`. False while already open, or when libavcodec cannot open
  // its H.264 decoder. The three values are not examined: a picture of
  // another size, or a format other than I420, YUY2 and BGR24, fails later.
  bool InitDecoder(int32_t width, int32_t height, int32_t pixel_format);
  // Closes the context and frees the input copy's memory; a closed decoder is
  // left as it is.
  void ExitDecoder();
  // Decodes one access unit (Annex B byte stream) of `length` bytes and writes
  // the picture that comes out, if any, to `output`. True when a picture was
  // written. `flip` and `postprocessing` are not used.
  bool DecodeVideoFrame(const void* data, int32_t length, void* output, bool flip,
                        int32_t postprocessing);

  bool IsOpen() const { return context_ != nullptr; }
  // The input copy's size in bytes (0 when the decoder has no buffer).
  int32_t InputBufferSize() const { return input_ == nullptr ? 0 : input_->Size(); }

 private:
  // Hands the padded copy to libavcodec and takes at most one picture into
  // frame_. False when no picture came out.
  bool DecodePacket(int32_t length);
  void ReleaseCodec();

  int32_t pixel_format_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  const AVCodec* codec_ = nullptr;
  AVCodecContext* context_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  AlignedBuffer* input_ = nullptr;
};

#endif
