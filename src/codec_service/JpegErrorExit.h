// The JPEG library's fatal errors come back to one recovery point instead of
// ending the process.
#ifndef PARVENIX_CODEC_SERVICE_JPEG_ERROR_EXIT_H
#define PARVENIX_CODEC_SERVICE_JPEG_ERROR_EXIT_H

#include <csetjmp>

#include "codec_service/JpegLibrary.h"

// The recovery point of the decode that runs; one for the process, so decodes
// must not overlap (they run under "jpeg_decoder_s").
extern std::jmp_buf JpegErrorJump;

// The error manager's error exit: writes the fatal message to standard error
// and jumps to JpegErrorJump with -1. The library's own text is not written.
[[noreturn]] void ErrorExit(j_common_ptr decompressor);

#endif
