// Reading an H.264 byte stream back in tests: its NAL units behind start codes.
#ifndef PARVENIX_TESTS_SUPPORT_H264_ANNEX_B_H
#define PARVENIX_TESTS_SUPPORT_H264_ANNEX_B_H

#include <cstddef>
#include <cstdint>
#include <vector>

struct H264NalUnit {
  int type;       // nal_unit_type: 1 slice, 5 IDR slice, 6 SEI, 7 SPS, 8 PPS
  size_t offset;  // of the unit's header byte, after its start code
  size_t size;    // header byte and payload, up to the next start code
};

// The units of `size` bytes at `data`. Empty when the data does not begin with
// a start code (00 00 01 or 00 00 00 01), so stray bytes are caught.
std::vector<H264NalUnit> SplitAnnexB(const uint8_t* data, size_t size);

// The NAL unit types of a frame, in stream order.
std::vector<int> NalTypes(const uint8_t* data, size_t size);

// profile_idc of the first SPS in the data, or -1.
int SpsProfileIdc(const uint8_t* data, size_t size);

#endif
