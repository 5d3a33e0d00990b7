// Splitting an H.264 byte stream (start codes, Annex B) into access units, the
// unit that the decoder takes per call.
#ifndef PARVENIX_TESTS_SUPPORT_ANNEX_B_H
#define PARVENIX_TESTS_SUPPORT_ANNEX_B_H

#include <cstdint>
#include <vector>

// The access units of `stream` in order, each with its start codes. A unit
// starts at an access unit delimiter, SEI, SPS, PPS or prefix NAL that follows
// a picture's slices, or at a slice whose first macroblock is 0 when the unit
// so far already holds slices. Bytes before the first start code are dropped.
std::vector<std::vector<uint8_t>> SplitAccessUnits(const std::vector<uint8_t>& stream);

#endif
