/*
 * Translates the host's quality, flags and option text into values x264 accepts. InitEncoder reads
 * the profile choice from the text first, and H264ProfileName later weighs it against rate and
 * flags. The functions keep no state.
 */
#include "H264Decoder/X264Options.h"

#include <cstdio>
#include <cstring>

#include "Library/Tools.h"

const char* const X264PresetNames[9] = {"ultrafast", "superfast", "veryfast",
                                        "faster",    "fast",      "medium",
                                        "slow",      "slower",    "veryslow"};

int32_t QualityToQp(int32_t quality) {
  if (quality > 100) return 0;  // lossless
  int64_t d = 100 - static_cast<int64_t>(quality);  // no overflow for the lowest qualities
  // Qualities below 0 count as 0. Quality 75 gives d = 25, then 13.37 + 16.5 = 29.87, cut to 29;
  // the extra half makes the cut round to nearest.
  if (d > 100) d = 100;
  // 54 quantiser steps over 101 qualities, from 16 upward.
  return static_cast<int32_t>(d / 101.0 * 54.0 + 16.5);
}

bool ReadX264Option(const char* text, const char* name, char (&value)[kX264OptionValueSize]) {
  const char* found = std::strstr(text, name);
  if (found == nullptr) return false;
  // Set before scanning, because sscanf stores nothing when only blanks remain.
  StrCopy(value, EmptyString, kX264OptionValueSize);
  const char* after = found + std::strlen(name);
  // Stepping past the terminator would read outside the text.
  if (*after == '\0') return true;
  // The width keeps the word inside the value; a longer word is cut.
  static_assert(kX264OptionValueSize == 200, "the scan width below is the size less one");
  // Both "--me=hex" and "--me hex" give "hex", as %s also skips leading blanks.
  std::sscanf(after + 1, "%199s", value);
  return true;
}

H264ProfileChoice ProfileChoiceFromText(const char* text) {
  char value[kX264OptionValueSize];
  if (!ReadX264Option(text, "--profile", value)) return kProfileChoiceNone;
  if (std::strcmp(value, "baseline") == 0) return kProfileChoiceBaseline;
  if (std::strcmp(value, "main") == 0) return kProfileChoiceMain;
  if (std::strcmp(value, "high") == 0) return kProfileChoiceHigh;
  return kProfileChoiceNone;
}

const char* H264ProfileName(int32_t rate, EncoderFlags flags, H264ProfileChoice choice) {
  // Tested first, so lossless overrides interlacing and the text's choice; with kFlagBitRate the
  // rate is a bit rate, not a quality.
  if ((flags & kFlagBitRate) == 0 && rate > 100) return "high444";  // lossless needs it
  // Baseline has no interlaced coding.
  if ((flags & kFlagInterlaced) != 0) return choice == kProfileChoiceHigh ? "high" : "main";
  if (choice == kProfileChoiceMain) return "main";
  if (choice == kProfileChoiceHigh) return "high";
  return "baseline";
}
