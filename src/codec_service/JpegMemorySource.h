// A data source that hands the JPEG library one file lying whole in memory.
#ifndef PARVENIX_CODEC_SERVICE_JPEG_MEMORY_SOURCE_H
#define PARVENIX_CODEC_SERVICE_JPEG_MEMORY_SOURCE_H

#include <cstdint>

#include "codec_service/JpegLibrary.h"

struct JpegMemorySource {
  jpeg_source_mgr source;  // first: the library's pointer to it is ours
  const JOCTET* data;
  int32_t length;        // 0 or more
  JOCTET end_marker[2];  // an end-of-image marker, supplied when the data runs out
};

// Allocates the source from the decompressor's permanent pool (the library
// frees it with the decompressor) and installs it. `length` must not be negative.
void AttachJpegMemorySource(j_decompress_ptr decompressor, const void* data, int32_t length);

#endif
