#include "H264Decoder/H264Encoder.h"

#include <cstdio>
#include <cstring>

#include "H264Decoder/X264Context.h"
#include "H264Decoder/X264Options.h"
#include "Library/Allocation.h"
#include "Library/FastMemCopy.h"
#include "parvenix.h"

namespace {

void SetOption(x264_param_t* parameters, const char* name, const char* value) {
  // A value x264 rejects leaves the record as its parser leaves it.
  (void)x264_param_parse(parameters, name, value);
}

void SetNumberOption(x264_param_t* parameters, const char* name, int32_t number) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(number));
  SetOption(parameters, name, text);
}

}  // namespace

H264Encoder::H264Encoder() {
  context_ = NewObject<X264Context>();
  if (context_ == nullptr) return;
  context_->handle = nullptr;
  std::memset(&context_->parameters, 0, sizeof context_->parameters);
  x264_param_default(&context_->parameters);
}

// An encoder still open here stays open: the host closes it first.
H264Encoder::~H264Encoder() {
  delete context_;
  context_ = nullptr;
}

bool H264Encoder::InitEncoder(int32_t width, int32_t height, int32_t pixel_format, int32_t rate,
                              int32_t key_interval, int32_t level, EncoderFlags flags,
                              int32_t sar_width, int32_t sar_height, int32_t fps_num,
                              int32_t fps_den, const char* options) {
  if (level < 0 || level > 8) return false;
  if (context_ == nullptr || context_->handle != nullptr || options == nullptr) return false;

  frame_counter_ = 0;
  resync_ = false;
  pixel_format_ = pixel_format;
  width_ = width;
  height_ = height;

  const H264ProfileChoice choice = ProfileChoiceFromText(options);
  x264_param_t* parameters = &context_->parameters;
  if (x264_param_default_preset(parameters, X264PresetNames[level], "zerolatency") < 0)
    return false;
  // x264's info lines (its statistics at every close) are meant for its own
  // command line, not for a host's standard error; warnings and errors stay.
  parameters->i_log_level = X264_LOG_WARNING;

  if ((flags & kFlagBitRate) == 0)
    SetNumberOption(parameters, "qp", QualityToQp(rate));
  else
    SetNumberOption(parameters, "bitrate", rate);  // kbit/s
  SetNumberOption(parameters, "keyint", key_interval);
  if ((flags & kFlagAutoThreads) == 0) SetOption(parameters, "threads", "1");
  if ((flags & kFlagInterlaced) != 0) SetOption(parameters, "tff", "1");

  static const char* const kCopiedOptions[4][2] = {
      {"--deblock", "deblock"}, {"--weightp", "weightp"}, {"--me", "me"}, {"--cabac", "cabac"}};
  for (const auto& option : kCopiedOptions) {
    char value[kX264OptionValueSize];
    if (ReadX264Option(options, option[0], value)) SetOption(parameters, option[1], value);
  }

  if (x264_param_apply_profile(parameters, H264ProfileName(rate, flags, choice)) < 0)
    return false;

  parameters->i_width = width_;
  parameters->i_height = height_;
  parameters->i_csp = X264_CSP_I420;
  parameters->b_vfr_input = 0;
  parameters->i_fps_num = fps_num;
  parameters->i_fps_den = fps_den;
  parameters->vui.i_sar_width = sar_width;
  parameters->vui.i_sar_height = sar_height;
  parameters->i_frame_total = 0;

  if (level == 0 && (flags & kFlagLevel0) != 0) {
    SetOption(parameters, "merange", "4");
    SetOption(parameters, "chroma-me", "0");
    SetOption(parameters, "dct-decimate", "0");
  }

  // The two-pass log names are never used here (no two-pass coding), and
  // x264 copies them on open and loses the copies when it refuses settings.
  parameters->rc.psz_stat_out = nullptr;
  parameters->rc.psz_stat_in = nullptr;
  x264_t* handle = x264_encoder_open(parameters);
  if (handle == nullptr) return false;
  // Each call must return its own picture's frame, since nothing drains the
  // encoder at exit; an encoder that could hold pictures back is refused.
  if (x264_encoder_maximum_delayed_frames(handle) != 0) {
    x264_encoder_close(handle);
    return false;
  }
  context_->handle = handle;
  return true;
}

void H264Encoder::ExitEncoder() {
  if (context_ == nullptr || context_->handle == nullptr) return;
  x264_encoder_close(context_->handle);
  context_->handle = nullptr;
}

bool H264Encoder::EncodeVF(const void* plane_y, const void* plane_u, const void* plane_v,
                           void* output, int32_t* length, bool* key_frame,
                           bool force_key_frame) {
  if (context_ == nullptr || context_->handle == nullptr) return false;
  if (plane_y == nullptr || plane_u == nullptr || plane_v == nullptr || output == nullptr)
    return false;

  x264_param_t current;
  x264_encoder_parameters(context_->handle, &current);

  x264_picture_t input;
  x264_picture_init(&input);
  if (force_key_frame || resync_) input.i_type = X264_TYPE_KEYFRAME;
  if (current.b_vfr_input == 0) input.i_pts = static_cast<int64_t>(frame_counter_);
  const int chroma_stride = width_ / 2;
  input.img.i_csp = X264_CSP_I420;
  input.img.i_plane = 3;
  input.img.i_stride[0] = width_;
  input.img.i_stride[1] = chroma_stride;
  input.img.i_stride[2] = chroma_stride;
  input.img.i_stride[3] = 0;
  // x264 only reads the planes; its interface has no const.
  input.img.plane[0] = static_cast<uint8_t*>(const_cast<void*>(plane_y));
  input.img.plane[1] = static_cast<uint8_t*>(const_cast<void*>(plane_u));
  input.img.plane[2] = static_cast<uint8_t*>(const_cast<void*>(plane_v));
  input.img.plane[3] = nullptr;

  x264_picture_t coded;
  x264_picture_init(&coded);
  x264_nal_t* nals = nullptr;
  int nal_count = 0;
  const int size = x264_encoder_encode(context_->handle, &nals, &nal_count, &input, &coded);
  if (size < 0) return false;

  // Wraps instead of overflowing after 2^31 pictures.
  frame_counter_ = static_cast<int32_t>(static_cast<uint32_t>(frame_counter_) + 1u);
  // The host's buffer holds PX_ENCODER_OUTPUT_BYTES; a frame beyond it is
  // dropped unwritten, and the next picture starts afresh with a key frame
  // so that the stream recovers at once.
  resync_ = static_cast<uint64_t>(size) > PX_ENCODER_OUTPUT_BYTES(width_, height_);
  if (resync_) return false;
  if (length != nullptr) *length = size;
  if (key_frame != nullptr) *key_frame = coded.b_keyframe != 0;
  // The units lie one after the other, each behind its start code.
  if (size > 0) FastMemCopy(output, nals[0].p_payload, size);
  return true;
}
