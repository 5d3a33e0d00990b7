#include "codec_service/JpegDecodeImage.h"

#include <cstring>

#include "Library/Allocation.h"
#include "codec_service/EncoderFlags.h"
#include "codec_service/JpegErrorExit.h"
#include "codec_service/JpegLibrary.h"
#include "codec_service/JpegMemorySource.h"

namespace {

// What every way out must release. It lives in the caller's frame, not in the
// frame that holds the recovery point, so its contents are well defined after
// the error exit has jumped back.
struct JpegDecodeRecord {
  jpeg_error_mgr errors;
  jpeg_decompress_struct decompressor;
  JSAMPROW* rows;
};

#if defined(JCS_EXTENSIONS)
constexpr bool kSwapRedBlue = false;

// B, G, R straight from the library for YCbCr and greyscale images; an image
// coded in RGB keeps the component order of its file.
J_COLOR_SPACE OutputSpace(int32_t pixel_format, J_COLOR_SPACE coded) {
  if (pixel_format == kPixelYCbCr444) return JCS_YCbCr;
  return coded == JCS_RGB ? JCS_EXT_RGB : JCS_EXT_BGR;
}
#else
// A library without the extended colour spaces writes JCS_RGB in its build's
// order, and an RGB-coded image in its file's order.
constexpr bool kSwapRedBlue = RGB_RED == 0;

J_COLOR_SPACE OutputSpace(int32_t pixel_format, J_COLOR_SPACE) {
  return pixel_format == kPixelYCbCr444 ? JCS_YCbCr : JCS_RGB;
}
#endif

void SwapRedBlue(JSAMPROW* rows, JDIMENSION count, JDIMENSION width) {
  for (JDIMENSION row = 0; row < count; ++row) {
    JSAMPROW pixel = rows[row];
    for (JDIMENSION x = 0; x < width; ++x, pixel += 3) {
      const JSAMPLE first = pixel[0];
      pixel[0] = pixel[2];
      pixel[2] = first;
    }
  }
}

// Holds the recovery point. The error exit jumps back here over the library's
// frames and this one: none of them may hold an object with a destructor, and
// nothing that changes after setjmp is read after the jump.
bool DecodeUnderRecoveryPoint(JpegDecodeRecord* record, const void* data, int32_t length,
                              int32_t pixel_format, void* output, int32_t output_size,
                              int32_t* width, int32_t* height, bool bottom_up, bool fast) {
  if (setjmp(JpegErrorJump) != 0) return false;
  if (pixel_format != kPixelBgr24 && pixel_format != kPixelYCbCr444) return false;
  // Nothing to read from: refused before the library sees it.
  if (data == nullptr || length < 0) return false;

  j_decompress_ptr decompressor = &record->decompressor;
  decompressor->err = jpeg_std_error(&record->errors);
  record->errors.error_exit = ErrorExit;
  jpeg_create_decompress(decompressor);
  AttachJpegMemorySource(decompressor, data, length);
  jpeg_read_header(decompressor, TRUE);

  const J_COLOR_SPACE coded = decompressor->jpeg_color_space;
  decompressor->out_color_space = OutputSpace(pixel_format, coded);
  if (fast) {
    decompressor->dct_method = JDCT_IFAST;
    decompressor->do_fancy_upsampling = FALSE;
    decompressor->do_block_smoothing = FALSE;
  }
  if (width != nullptr) *width = static_cast<int32_t>(decompressor->image_width);
  if (height != nullptr) *height = static_cast<int32_t>(decompressor->image_height);
  if (output == nullptr) return true;

  jpeg_start_decompress(decompressor);
  const JDIMENSION rows = decompressor->output_height;
  // Up to 65535 x 65535 x 3 bytes: counted in 64 bits.
  const uint64_t row_bytes = static_cast<uint64_t>(decompressor->output_width) *
                             static_cast<uint64_t>(decompressor->output_components);
  const uint64_t needed = row_bytes * rows;
  if (output_size < 0 || needed > static_cast<uint64_t>(output_size)) return false;

  record->rows = static_cast<JSAMPROW*>(LibraryAllocate(sizeof(JSAMPROW) * rows));
  if (record->rows == nullptr) return false;
  auto* picture = static_cast<JSAMPLE*>(output);
  for (JDIMENSION i = 0; i < rows; ++i) {
    const JDIMENSION place = bottom_up ? rows - 1 - i : i;
    record->rows[i] = picture + static_cast<size_t>(place) * static_cast<size_t>(row_bytes);
  }
  const bool swap = kSwapRedBlue && pixel_format == kPixelBgr24 && coded != JCS_RGB;
  while (decompressor->output_scanline < rows) {
    JSAMPROW* next = record->rows + decompressor->output_scanline;
    const JDIMENSION read =
        jpeg_read_scanlines(decompressor, next, rows - decompressor->output_scanline);
    if (swap) SwapRedBlue(next, read, decompressor->output_width);
  }
  LibraryFree(record->rows);
  record->rows = nullptr;
  jpeg_finish_decompress(decompressor);
  return true;
}

}  // namespace

bool DecodeJPEGImage(const void* data, int32_t length, int32_t pixel_format, void* output,
                     int32_t output_size, int32_t* width, int32_t* height, bool bottom_up,
                     bool fast) {
  JpegDecodeRecord record;
  std::memset(&record, 0, sizeof record);
  const bool decoded = DecodeUnderRecoveryPoint(&record, data, length, pixel_format, output,
                                                output_size, width, height, bottom_up, fast);
  LibraryFree(record.rows);
  // Safe on a record the library never created.
  jpeg_destroy_decompress(&record.decompressor);
  return decoded;
}
