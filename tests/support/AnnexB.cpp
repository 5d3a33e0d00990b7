/*
 * Cuts a byte stream at its start codes and groups the pieces into access units. FindNals records
 * where each NAL begins, and SplitAccessUnits walks that list once, copying every NAL up to the
 * start of the next. The flag unit_has_slice carries the state between NALs: after the first unit,
 * a new one opens only once the current one holds a slice.
 */
#include "support/AnnexB.h"

#include <cstddef>

namespace {

struct Nal {
  size_t start;   // first byte of the start code (a leading zero of a 4-byte code included)
  size_t header;  // the NAL header byte
};

std::vector<Nal> FindNals(const std::vector<uint8_t>& s) {
  std::vector<Nal> nals;
  for (size_t i = 0; i + 3 <= s.size(); ++i) {
    if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1) {
      // In 00 00 00 01 67 the match is at i = 1, giving start 0 and header 4.
      const size_t start = (i > 0 && s[i - 1] == 0) ? i - 1 : i;
      if (i + 3 < s.size()) nals.push_back({start, i + 3});
      i += 2;
    }
  }
  return nals;
}

bool IsSlice(int type) { return type >= 1 && type <= 5; }

bool StartsUnit(int type) { return (type >= 6 && type <= 9) || (type >= 14 && type <= 18); }

}  // namespace

std::vector<std::vector<uint8_t>> SplitAccessUnits(const std::vector<uint8_t>& stream) {
  std::vector<std::vector<uint8_t>> units;
  const std::vector<Nal> nals = FindNals(stream);
  bool unit_has_slice = false;
  for (size_t n = 0; n < nals.size(); ++n) {
    const size_t end = n + 1 < nals.size() ? nals[n + 1].start : stream.size();
    const int type = stream[nals[n].header] & 0x1F;
    // first_mb_in_slice is ue(v): 0 is the single bit 1.
    const bool first_slice = IsSlice(type) && nals[n].header + 1 < stream.size() &&
                             (stream[nals[n].header + 1] & 0x80) != 0;
    if (units.empty() || (unit_has_slice && (StartsUnit(type) || first_slice))) {
      units.emplace_back();
      unit_has_slice = false;
    }
    units.back().insert(units.back().end(), stream.begin() + static_cast<std::ptrdiff_t>(nals[n].start),
                        stream.begin() + static_cast<std::ptrdiff_t>(end));
    if (IsSlice(type)) unit_has_slice = true;
  }
  return units;
}
