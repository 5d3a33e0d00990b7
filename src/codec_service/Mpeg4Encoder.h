// MPEG-4 Part 2 encoding of one raw picture per call through XviD. The host's
// picture is handed to XviD as it is, and XviD writes the frame straight into
// the host's buffer.
#ifndef PARVENIX_CODEC_SERVICE_MPEG4_ENCODER_H
#define PARVENIX_CODEC_SERVICE_MPEG4_ENCODER_H

#include <xvid.h>

#include <cstdint>

#include "codec_service/EncoderFlags.h"

// The one plugin entry handed to XviD, followed by the parameters it points
// to: XviD's one-pass rate control. Kept for the life of the encoder, since
// XviD reads it at creation.
struct RateControlBlock {
  xvid_enc_plugin_t entry;
  xvid_plugin_single_t single;
};

class Mpeg4Encoder {
 public:
  Mpeg4Encoder();
  // Frees the rate control block only: ExitEncoder closes the XviD instance.
  ~Mpeg4Encoder();
  Mpeg4Encoder(const Mpeg4Encoder&) = delete;
  Mpeg4Encoder& operator=(const Mpeg4Encoder&) = delete;

  // Opens an XviD instance. False when one is open already (nothing changes),
  // when the rate control block could not be allocated, for a size or frame
  // rate that XviD cannot take, or when XviD refuses the settings.
  bool InitEncoder(int32_t width, int32_t height, int32_t pixel_format, int32_t rate,
                   int32_t key_interval, int32_t fps_num, int32_t fps_den);
  // Closes the instance when one is open.
  void ExitEncoder();
  // Encodes one picture into `output`. True when XviD wrote a frame.
  bool EncodeVF(const void* plane0, const void* plane1, const void* plane2, void* output,
                int32_t* length, bool* key_frame, bool force_key_frame, bool flip,
                int32_t quality, int32_t preset, EncoderFlags flags);
  bool IsOpen() const { return handle_ != nullptr; }

  int32_t pixel_format() const { return pixel_format_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  const RateControlBlock* rate_control() const { return rate_control_; }

 private:
  void* handle_ = nullptr;
  int32_t pixel_format_ = kPixelNone;
  int32_t width_ = 0;
  int32_t height_ = 0;
  RateControlBlock* rate_control_ = nullptr;
};

// The settings that XviD takes but cannot be trusted with, refused before it
// sees them: a width below 16 for BGR24 and YUY2 input (XviD reads past the
// picture's end), and a frame rate fps_num / fps_den unless fps_num is above
// 0, fps_den 0 or above and one frame lasts at most 65535 seconds (XviD
// divides by zero beyond). XviD itself refuses sizes that are not even.
bool Mpeg4EncoderAcceptsSettings(int32_t width, int32_t pixel_format, int32_t fps_num,
                                 int32_t fps_den);

#endif
