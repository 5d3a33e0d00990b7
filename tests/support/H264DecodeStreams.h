// H.264 streams for the decoder's tests: the generated clip encoded by
// ffmpeg's libx264, split into access units, ffmpeg's own decode of them, and
// a run of the library's type-1 decoder over the units.
#ifndef PARVENIX_TESTS_SUPPORT_H264_DECODE_STREAMS_H
#define PARVENIX_TESTS_SUPPORT_H264_DECODE_STREAMS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct H264TestStream {
  int width = 0;
  int height = 0;
  std::string file;                          // the raw .h264 file
  std::vector<std::vector<uint8_t>> units;   // its access units
};

// Encodes `frames` pictures of the clip (px_clip_frame_i420) with libx264 in
// `pix_fmt` (e.g. "yuv420p", "yuvj420p", "yuv422p", "yuv420p10le"), adding
// `x264_arguments` (e.g. "-profile:v baseline"), into `dir`/`name`.h264.
bool EncodeClipWithLibx264(const std::string& dir, const std::string& name, int width,
                           int height, int frames, const std::string& pix_fmt,
                           const std::string& x264_arguments, H264TestStream* stream);

// Encodes `frames` pictures of the clip through the library's own H.264
// encoder (type 3, I420, quality `rate`, 25 pictures per second) with `level`,
// `flags` and `options`; each call's frame is one unit. The frames are also
// written to `dir`/`name`.h264.
bool EncodeClipWithLibrary(const std::string& dir, const std::string& name, int width,
                           int height, int frames, int32_t rate, int32_t level, int32_t flags,
                           const char* options, H264TestStream* stream);

// ffmpeg's decode of a raw H.264 file, every picture in display order, as raw
// pictures of `pix_fmt` without conversion when it is the decoded format.
std::vector<uint8_t> FfmpegDecodeH264(const std::string& file, const std::string& pix_fmt);

// Bytes of one picture that the decoder writes in `pixel_format` (0 for other codes).
size_t DecodedPictureBytes(int width, int height, int pixel_format);

// A buffer whose data starts `offset` bytes past a 64-byte boundary, with
// `guard` canary bytes (0xA5) after `size` bytes.
class OffsetBuffer {
 public:
  OffsetBuffer(size_t size, size_t offset, size_t guard = 64);
  uint8_t* data() { return data_; }
  size_t size() const { return size_; }
  bool GuardIntact() const;
  void Fill(uint8_t value);

 private:
  std::vector<uint8_t> storage_;
  uint8_t* data_;
  size_t size_;
  size_t guard_;
};

struct DecodeRun {
  std::vector<bool> results;                   // one per unit
  std::vector<std::vector<uint8_t>> pictures;  // one per true result, in order
  bool guard_intact = true;                    // nothing written past a picture
  bool untouched_on_false = true;              // a false result wrote nothing
};

// Decodes the units through one type-1 decoder opened for width x height in
// `pixel_format`, writing to an output `offset` bytes past a 64-byte boundary.
DecodeRun DecodeWithLibrary(const std::vector<std::vector<uint8_t>>& units, int width,
                            int height, int pixel_format, size_t offset = 0);

#endif
