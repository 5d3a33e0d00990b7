// The JPEG library's interface, with what its header needs before it.
#ifndef PARVENIX_CODEC_SERVICE_JPEG_LIBRARY_H
#define PARVENIX_CODEC_SERVICE_JPEG_LIBRARY_H

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#endif
