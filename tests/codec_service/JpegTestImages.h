// JPEG files for the decoder's tests, made by cjpeg from a frame of the
// generated clip, and the JPEG library's own decode of them to compare with.
#ifndef PARVENIX_TESTS_CODEC_SERVICE_JPEG_TEST_IMAGES_H
#define PARVENIX_TESTS_CODEC_SERVICE_JPEG_TEST_IMAGES_H

#include <fcntl.h>
#include <jpeglib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "clip.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace jpeg_test {

inline uint8_t Clamp(int value) { return static_cast<uint8_t>(std::min(255, std::max(0, value))); }

// Frame `index` of the clip as packed R, G, B; an odd size is the top-left
// part of the next even one.
inline std::vector<uint8_t> ClipRgb(int width, int height, int index = 3) {
  const int even_width = width + (width & 1), even_height = height + (height & 1);
  std::vector<uint8_t> frame(px_clip_i420_bytes(even_width, even_height));
  px_clip_frame_i420(frame.data(), even_width, even_height, index);
  const uint8_t* y = frame.data();
  const uint8_t* u = y + static_cast<size_t>(even_width) * even_height;
  const uint8_t* v = u + static_cast<size_t>(even_width / 2) * (even_height / 2);
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (int row = 0; row < height; ++row) {
    for (int x = 0; x < width; ++x) {
      const int luma = y[row * even_width + x] - 16;
      const int cb = u[(row / 2) * (even_width / 2) + x / 2] - 128;
      const int cr = v[(row / 2) * (even_width / 2) + x / 2] - 128;
      uint8_t* pixel = &rgb[(static_cast<size_t>(row) * width + x) * 3];
      pixel[0] = Clamp((298 * luma + 409 * cr + 128) >> 8);
      pixel[1] = Clamp((298 * luma - 100 * cb - 208 * cr + 128) >> 8);
      pixel[2] = Clamp((298 * luma + 516 * cb + 128) >> 8);
    }
  }
  return rgb;
}

// A binary PPM of packed R, G, B.
inline std::vector<uint8_t> Ppm(int width, int height, const std::vector<uint8_t>& rgb) {
  const std::string header =
      "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  std::vector<uint8_t> file(header.begin(), header.end());
  file.insert(file.end(), rgb.begin(), rgb.end());
  return file;
}

// cjpeg's file for `rgb` with the given switches; empty when cjpeg fails.
inline std::vector<uint8_t> Cjpeg(const TempDir& dir, int width, int height,
                                  const std::vector<uint8_t>& rgb, const std::string& options) {
  const std::string input = dir.File("source.ppm"), output = dir.File("image.jpg");
  WriteFileBytes(input, Ppm(width, height, rgb));
  if (!RunCommand("cjpeg " + options + " -outfile " + ShellQuote(output) + " " + ShellQuote(input)))
    return {};
  return ReadFileBytes(output);
}

inline std::vector<uint8_t> ClipJpeg(const TempDir& dir, int width, int height,
                                     const std::string& options) {
  return Cjpeg(dir, width, height, ClipRgb(width, height), options);
}

// The JPEG library's own decode of `file` into `space` (JCS_RGB, JCS_GRAYSCALE
// or JCS_YCbCr), with the fast method's settings or the library's defaults.
// Its warnings are not shown: only the decoder under test writes to standard error.
inline void Quiet(j_common_ptr, int) {}

inline std::vector<uint8_t> LibjpegDecode(const std::vector<uint8_t>& file, J_COLOR_SPACE space,
                                          bool fast) {
  jpeg_decompress_struct decompressor;
  jpeg_error_mgr errors;
  decompressor.err = jpeg_std_error(&errors);
  errors.emit_message = Quiet;
  jpeg_create_decompress(&decompressor);
  jpeg_mem_src(&decompressor, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&decompressor, TRUE);
  decompressor.out_color_space = space;
  if (fast) {
    decompressor.dct_method = JDCT_IFAST;
    decompressor.do_fancy_upsampling = FALSE;
    decompressor.do_block_smoothing = FALSE;
  }
  jpeg_start_decompress(&decompressor);
  const size_t row_bytes =
      static_cast<size_t>(decompressor.output_width) * decompressor.output_components;
  std::vector<uint8_t> pixels(row_bytes * decompressor.output_height);
  while (decompressor.output_scanline < decompressor.output_height) {
    JSAMPROW row = pixels.data() + decompressor.output_scanline * row_bytes;
    jpeg_read_scanlines(&decompressor, &row, 1);
  }
  jpeg_finish_decompress(&decompressor);
  jpeg_destroy_decompress(&decompressor);
  return pixels;
}

// How a file's components land in a 3-byte output pixel of pixel format 1.
enum class Order { kBgr, kFileOrder, kGreyThrice };

// What PX_DecodeJPEG must write with pixel format 1, from the library's own
// decode: R, G, B turned round, R, G, B kept (an RGB-coded file's own order),
// or each grey sample three times.
inline std::vector<uint8_t> ExpectedFormat1(const std::vector<uint8_t>& file, Order order,
                                            bool fast) {
  if (order == Order::kGreyThrice) {
    const std::vector<uint8_t> grey = LibjpegDecode(file, JCS_GRAYSCALE, fast);
    std::vector<uint8_t> pixels;
    pixels.reserve(grey.size() * 3);
    for (uint8_t sample : grey) pixels.insert(pixels.end(), 3, sample);
    return pixels;
  }
  std::vector<uint8_t> pixels = LibjpegDecode(file, JCS_RGB, fast);
  if (order == Order::kBgr)
    for (size_t i = 0; i + 2 < pixels.size(); i += 3) std::swap(pixels[i], pixels[i + 2]);
  return pixels;
}

// Rows of `row_bytes` in the reverse order.
inline std::vector<uint8_t> FlipRows(const std::vector<uint8_t>& pixels, size_t row_bytes) {
  std::vector<uint8_t> flipped;
  flipped.reserve(pixels.size());
  for (size_t end = pixels.size(); end >= row_bytes && end > 0; end -= row_bytes)
    flipped.insert(flipped.end(), pixels.begin() + static_cast<std::ptrdiff_t>(end - row_bytes),
                   pixels.begin() + static_cast<std::ptrdiff_t>(end));
  return flipped;
}

// Collects what is written to standard error (descriptor 2) while it lives.
class StderrCapture {
 public:
  explicit StderrCapture(const TempDir& dir) : path_(dir.File("stderr.txt")) {
    std::fflush(stderr);
    saved_ = dup(2);
    const int file = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, 2);
    close(file);
  }
  ~StderrCapture() { Finish(); }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // Ends the capture and gives what was written.
  std::string Finish() {
    if (saved_ >= 0) {
      std::fflush(stderr);
      dup2(saved_, 2);
      close(saved_);
      saved_ = -1;
      text_ = ReadFileText(path_);
    }
    return text_;
  }

 private:
  std::string path_;
  std::string text_;
  int saved_ = -1;
};

}  // namespace jpeg_test

#endif
