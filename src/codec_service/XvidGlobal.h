// XviD's process-wide set-up, shared by the MPEG-4 encoder and decoder.
#ifndef PARVENIX_CODEC_SERVICE_XVID_GLOBAL_H
#define PARVENIX_CODEC_SERVICE_XVID_GLOBAL_H

#include <cstdint>

// The version every XviD structure we fill carries (the 1.3.2 interface).
constexpr int kXvidApiVersion = 0x10302;

// 1 once XviD's global state is initialised; never lowered.
extern int32_t XvidInitCount;

// Initialises XviD exactly once per process; every caller returns only after
// the initialisation is complete, also when several threads arrive at once.
void InitXvidOnce();

#endif
