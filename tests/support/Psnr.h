// Picture quality measures for round trips.
#ifndef PARVENIX_TESTS_SUPPORT_PSNR_H
#define PARVENIX_TESTS_SUPPORT_PSNR_H

#include <cstddef>
#include <cstdint>

// PSNR in dB of `count` bytes; +infinity when equal.
double Psnr(const uint8_t* original, const uint8_t* decoded, size_t count);

#endif
