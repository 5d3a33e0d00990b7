// What an H.264 encoder holds of x264: the open encoder and the parameters it
// was opened with.
#ifndef PARVENIX_H264_X264_CONTEXT_H
#define PARVENIX_H264_X264_CONTEXT_H

#include <cstdint>

#include <x264.h>

struct X264Context {
  x264_t* handle;           // null while no encoder is open
  x264_param_t parameters;  // as the last InitEncoder built them; x264 keeps its own copy
};

#endif
