/*
 * Leaves a fatal JPEG error by longjmp, since libjpeg's error_exit must not return.
 */
#include "codec_service/JpegErrorExit.h"

std::jmp_buf JpegErrorJump;

void ErrorExit(j_common_ptr /*decompressor*/) {
  std::fprintf(stderr, "Fatal error occurs in the JPEG decoder library!\n");
  std::longjmp(JpegErrorJump, -1);
}
