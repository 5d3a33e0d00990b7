/*
 * Cuts a byte stream into NAL units at its start codes; the type list and the profile lookup both
 * work on that split.
 */
#include "support/H264AnnexB.h"

namespace {

// Length of a start code at `at` (3 or 4), or 0.
size_t StartCodeAt(const uint8_t* data, size_t size, size_t at) {
  if (at + 3 <= size && data[at] == 0 && data[at + 1] == 0 && data[at + 2] == 1) return 3;
  // Matching from the first of three zeros keeps the extra zero out of the unit before it.
  if (at + 4 <= size && data[at] == 0 && data[at + 1] == 0 && data[at + 2] == 0 &&
      data[at + 3] == 1)
    return 4;
  return 0;
}

}  // namespace

std::vector<H264NalUnit> SplitAnnexB(const uint8_t* data, size_t size) {
  std::vector<H264NalUnit> units;
  size_t code = StartCodeAt(data, size, 0);
  if (code == 0) return units;
  size_t start = code;
  // Runs on to `size` itself so that the last unit, which no start code follows, is closed too.
  for (size_t at = start; at <= size; ++at) {
    const size_t next = at < size ? StartCodeAt(data, size, at) : 0;
    if (at == size || next != 0) {
      // Two start codes in a row add no unit. The low five bits of the header are the type: 0x67
      // gives 7.
      if (at > start) units.push_back({data[start] & 0x1f, start, at - start});
      if (at == size) break;
      start = at + next;
      at = start - 1;
    }
  }
  return units;
}

std::vector<int> NalTypes(const uint8_t* data, size_t size) {
  std::vector<int> types;
  for (const H264NalUnit& unit : SplitAnnexB(data, size)) types.push_back(unit.type);
  return types;
}

int SpsProfileIdc(const uint8_t* data, size_t size) {
  for (const H264NalUnit& unit : SplitAnnexB(data, size))
    if (unit.type == 7 && unit.size >= 2) return data[unit.offset + 1];
  return -1;
}
