#include "Library/Allocation.h"
#include "codec_service/Mpeg4Encoder.h"

#include <limits>

#include "codec_service/Mpeg4EncoderPresets.h"
#include "codec_service/XvidGlobal.h"

namespace {

// XviD's packed-pixel readers for BGR24 and YUY2 read past the last row of a
// picture narrower than this.
constexpr int32_t kMinPackedWidth = 16;

// XviD keeps the frame duration fincr / fbase in 16-bit fields; a longer one
// reduces fbase to 0, which it then divides by.
constexpr int64_t kMaxFrameSeconds = 65535;

}  // namespace

bool Mpeg4EncoderAcceptsSettings(int32_t width, int32_t pixel_format, int32_t fps_num,
                                 int32_t fps_den) {
  if ((pixel_format == kPixelBgr24 || pixel_format == kPixelYuy2) && width < kMinPackedWidth)
    return false;
  if (fps_num <= 0 || fps_den < 0) return false;
  return static_cast<int64_t>(fps_den) <= kMaxFrameSeconds * fps_num;
}

Mpeg4Encoder::Mpeg4Encoder() : rate_control_(NewObject<RateControlBlock>()) {}

Mpeg4Encoder::~Mpeg4Encoder() { delete rate_control_; }

bool Mpeg4Encoder::InitEncoder(int32_t width, int32_t height, int32_t pixel_format,
                               int32_t rate, int32_t key_interval, int32_t fps_num,
                               int32_t fps_den) {
  if (handle_ != nullptr) return false;
  // Without its block the rate control plugin has nothing to read.
  if (rate_control_ == nullptr) return false;
  if (!Mpeg4EncoderAcceptsSettings(width, pixel_format, fps_num, fps_den)) return false;
  InitXvidOnce();

  // The bit rate is one above the rate, so that a rate of 0 still names a
  // rate (XviD takes 0 for its default of 900 kbit/s); the largest rate stays
  // itself rather than wrapping.
  *rate_control_ = RateControlBlock{};
  rate_control_->single.version = kXvidApiVersion;
  rate_control_->single.bitrate =
      rate == std::numeric_limits<int32_t>::max() ? rate : rate + 1;
  rate_control_->entry.func = xvid_plugin_single;
  rate_control_->entry.param = &rate_control_->single;

  xvid_enc_create_t create{};
  create.version = kXvidApiVersion;
  create.profile = XVID_PROFILE_S_L0;
  create.width = width;
  create.height = height;
  create.num_plugins = 1;
  create.plugins = &rate_control_->entry;
  // One frame lasts fincr / fbase seconds.
  create.fincr = fps_den;
  create.fbase = fps_num;
  create.max_key_interval = key_interval;
  // No B-frames: every picture yields its own frame in the same call.
  create.max_bframes = 0;
  if (xvid_encore(nullptr, XVID_ENC_CREATE, &create, nullptr) != 0) return false;

  handle_ = create.handle;
  pixel_format_ = pixel_format;
  width_ = width;
  height_ = height;
  return true;
}

void Mpeg4Encoder::ExitEncoder() {
  if (handle_ == nullptr) return;
  xvid_encore(handle_, XVID_ENC_DESTROY, nullptr, nullptr);
  handle_ = nullptr;
}

bool Mpeg4Encoder::EncodeVF(const void* plane0, const void* plane1, const void* plane2,
                            void* output, int32_t* length, bool* key_frame,
                            bool force_key_frame, bool flip, int32_t quality, int32_t preset,
                            EncoderFlags flags) {
  if (handle_ == nullptr) return false;
  // Every format reads its picture at plane 0, and XviD writes without a check.
  if (plane0 == nullptr || output == nullptr) return false;

  Mpeg4FrameRequest request;
  request.plane0 = plane0;
  request.plane1 = plane1;
  request.plane2 = plane2;
  request.output = output;
  request.pixel_format = pixel_format_;
  request.width = width_;
  request.force_key_frame = force_key_frame;
  request.flip = flip;
  request.quality = quality;
  request.preset = preset;
  request.flags = flags;
  xvid_enc_frame_t frame;
  if (!BuildMpeg4Frame(request, &frame)) return false;

  xvid_enc_stats_t stats{};
  stats.version = kXvidApiVersion;
  const int result = xvid_encore(handle_, XVID_ENC_ENCODE, &frame, &stats);
  if (length != nullptr) *length = stats.length;
  if (key_frame != nullptr) *key_frame = (frame.out_flags & XVID_KEYFRAME) != 0;
  return result > 0;
}
