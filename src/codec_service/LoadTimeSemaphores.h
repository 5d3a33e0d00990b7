// The codec service's three named semaphores, built free at load before the
// foundation library's objects and destroyed at unload. Nothing takes them.
#ifndef PARVENIX_CODEC_SERVICE_LOAD_TIME_SEMAPHORES_H
#define PARVENIX_CODEC_SERVICE_LOAD_TIME_SEMAPHORES_H

#include "Library/GSemaphore.h"

extern GSemaphore xvid_s;
extern GSemaphore vcm_s;
extern GSemaphore h264_decoder_class_s;

#endif
