#include "H264Decoder/H264Decoder.h"

#include <cstdint>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include "H264Decoder/AvcodecRegistration.h"
#include "H264Decoder/ConvertPicture.h"
#include "Library/Allocation.h"
#include "Library/Exception.h"
#include "Library/Tools.h"
#include "codec_service/EncoderFlags.h"

namespace {

// The input copy grows when it has less room than the frame plus this much...
constexpr int64_t kGrowBelow = 16400;
// ...to the frame plus this much, so that frames up to 16,384 bytes longer fit
// later without a new allocation.
constexpr int64_t kGrowTo = 32784;
// Zero bytes behind the frame, so that the bitstream reader may look ahead.
constexpr uint32_t kPadding = 16;

bool IsPlanar420(int format) {
  return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
}

}  // namespace

H264Decoder::H264Decoder() : pixel_format_(kPixelNone) {
  input_ = NewObject<AlignedBuffer>(0);
  RegisterAvcodecOnce();
}

H264Decoder::~H264Decoder() {
  if (codec_ != nullptr || context_ != nullptr || frame_ != nullptr)
    program_bug(__FILE__, __LINE__);
  delete input_;
}

bool H264Decoder::InitDecoder(int32_t width, int32_t height, int32_t pixel_format) {
  // A second initialisation would orphan the open context.
  if (IsOpen() || input_ == nullptr) return false;
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  if (codec == nullptr) return false;
  AVCodecContext* context = avcodec_alloc_context3(codec);
  if (context == nullptr) return false;
  // One thread and no frame threading: the picture of a frame comes out of the
  // call that hands the frame in. The low-delay flag stays off, so a stream
  // with B-frames still comes out in display order: its first pictures are
  // held back and come out of later calls.
  context->thread_count = 1;
  context->thread_type = 0;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  if (avcodec_open2(context, codec, nullptr) < 0 || (frame = av_frame_alloc()) == nullptr ||
      (packet = av_packet_alloc()) == nullptr) {
    av_frame_free(&frame);
    avcodec_free_context(&context);
    return false;
  }
  codec_ = codec;
  context_ = context;
  frame_ = frame;
  packet_ = packet;
  pixel_format_ = pixel_format;
  width_ = width;
  height_ = height;
  return true;
}

void H264Decoder::ExitDecoder() {
  if (input_ != nullptr) input_->Free();
  ReleaseCodec();
}

void H264Decoder::ReleaseCodec() {
  av_packet_free(&packet_);
  av_frame_free(&frame_);
  avcodec_free_context(&context_);
  codec_ = nullptr;
}

bool H264Decoder::DecodeVideoFrame(const void* data, int32_t length, void* output, bool flip,
                                   int32_t /*postprocessing*/) {
  if (!IsOpen()) return false;
  // Bad input from the host is a failed frame, not a broken rule.
  if (data == nullptr || length < 0) return false;

  if (static_cast<int64_t>(input_->Size()) < length + kGrowBelow) {
    const int64_t size = length + kGrowTo;
    if (size > INT32_MAX) return false;
    input_->Resize(static_cast<int32_t>(size));
  }
  uint8_t* copy = input_->Data();
  if (copy == nullptr) return false;
  MemCopy(copy, data, length);
  ZeroMem(copy + length, kPadding, __FILE__, __LINE__);

  if (!DecodePacket(length)) return false;

  bool written = false;
  if (!IsPlanar420(frame_->format)) {
    runtime_error(__FILE__, __LINE__, EmptyString, false);
  } else if (frame_->width == width_ && frame_->height == height_ && output != nullptr) {
    written = ConvertPicture(kPixelI420, width_, height_, frame_->data[0], frame_->data[1],
                             frame_->data[2], frame_->linesize[0], frame_->linesize[1],
                             frame_->linesize[2], pixel_format_, static_cast<uint8_t*>(output),
                             flip) != nullptr;
  }
  // The planes belong to libavcodec; hand them back at once.
  av_frame_unref(frame_);
  return written;
}

bool H264Decoder::DecodePacket(int32_t length) {
  // Not reference-counted: libavcodec takes its own padded copy of the bytes
  // when it must keep them, so ours may change after the call.
  packet_->data = input_->Data();
  packet_->size = length;
  int result = avcodec_send_packet(context_, packet_);
  bool have_picture = false;
  if (result == AVERROR(EAGAIN)) {
    // A picture of an earlier frame is still waiting: it is this call's, and
    // the picture of this frame follows in a later call.
    have_picture = avcodec_receive_frame(context_, frame_) == 0;
    result = avcodec_send_packet(context_, packet_);
  }
  av_packet_unref(packet_);
  if (have_picture) return true;
  if (result < 0) return false;
  return avcodec_receive_frame(context_, frame_) == 0;
}
