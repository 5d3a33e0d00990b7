// The H.264 encoder's settings rules on their own: quantiser from quality,
// the option reader and the profile rule.
#include "H264Decoder/X264Options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Above 100 the result drops straight to 0, from 16 at 100, and at 0 and below it stays at 69. The
// INT32_MIN and INT32_MAX rows hold the function to these ends for every input size, so its
// arithmetic must not overflow before the limits apply.
TEST(QualityToQp, FollowsTheQualityTable) {
  struct Case {
    int32_t quality;
    int32_t qp;
  };
  const Case cases[] = {{INT32_MAX, 0}, {1000, 0}, {101, 0}, {100, 16}, {99, 17}, {95, 19},
                        {90, 21},       {80, 27},  {75, 29}, {60, 37},  {50, 43}, {40, 48},
                        {25, 56},       {10, 64},  {1, 69},  {0, 69},   {-5, 69}, {INT32_MIN, 69}};
  for (const Case& c : cases) EXPECT_EQ(QualityToQp(c.quality), c.qp) << "quality " << c.quality;
}

// The lower bound of 16 holds only for qualities 0 to 100; 101 gives 0 and would fail it, so the
// loop must stop at 100.
TEST(QualityToQp, NeverRisesWithQualityAndStaysInRange) {
  // Starting from -1 gives quality 0 a predecessor to be compared with.
  int32_t previous = QualityToQp(-1);
  for (int32_t quality = 0; quality <= 100; ++quality) {
    const int32_t qp = QualityToQp(quality);
    EXPECT_LE(qp, previous) << "quality " << quality;
    EXPECT_GE(qp, 16);
    EXPECT_LE(qp, 69);
    previous = qp;
  }
}

// The array index is the speed level, so the order is part of the contract: level 0 must give
// "ultrafast" and level 4 "fast". Inserting or moving a name would shift the preset behind
// existing level numbers.
TEST(X264PresetNames, RunFromFastestToSlowest) {
  const char* const expected[9] = {"ultrafast", "superfast", "veryfast", "faster", "fast",
                                   "medium",    "slow",      "slower",   "veryslow"};
  for (int level = 0; level < 9; ++level)
    EXPECT_STREQ(X264PresetNames[level], expected[level]) << "level " << level;
}

// One search: the option text, the name looked for, whether it is found, and the word read. The
// value is compared only when found is true, so the empty values in the not-found rows check
// nothing.
struct ReadCase {
  const char* text;
  const char* name;
  bool found;
  const char* value;
};

// The name is matched as a bare substring, one character after it is dropped, further spaces are
// passed over, and the word runs to the next blank or the end. For "--merange 16 --me umh" the
// match is at position 0, 'r' is dropped and "ange" is read, so the later "--me" is not reached.
TEST(ReadX264Option, PlainSearchSkipsOneCharacterThenReadsOneWord) {
  const ReadCase cases[] = {
      {"--me hex", "--me", true, "hex"},
      {"--me=hex", "--me", true, "hex"},
      {"--me   hex", "--me", true, "hex"},
      {"--me\thex --cabac 1", "--me", true, "hex"},
      {"--mexhex", "--me", true, "hex"},  // any one character is skipped
      {"--me", "--me", true, ""},         // the name ends the text
      {"--me ", "--me", true, ""},
      {"--me    ", "--me", true, ""},
      {"--deblock 1:1 --me", "--me", true, ""},
      {"--cabac 1 --profile main --cabac", "--cabac", true, "1"},  // the first occurrence
      {"--profile main --cabac", "--cabac", true, ""},
      // "--me" is first found at the start of --merange.
      {"--merange 16 --me umh", "--me", true, "ange"},
      {"x--me=dia", "--me", true, "dia"},  // also inside a longer word
      {"--deblock=1:1", "--deblock", true, "1:1"},
      {"--deblock 1:1", "--deblock", true, "1:1"},
      {"--deblock -2:-1 --me dia", "--deblock", true, "-2:-1"},
      {"", "--me", false, ""},
      {"--ME hex", "--me", false, ""},  // exact in case
      {"-me hex", "--me", false, ""},
      {"--weight 1", "--weightp", false, ""},
  };
  for (const ReadCase& c : cases) {
    char value[kX264OptionValueSize];
    // The '#' filling shows whether the reader really writes an empty value, and the final zero
    // keeps the string comparison inside the array even if the reader wrote no terminator.
    std::memset(value, '#', sizeof value);
    value[sizeof value - 1] = '\0';
    const bool found = ReadX264Option(c.text, c.name, value);
    EXPECT_EQ(found, c.found) << "\"" << c.text << "\" " << c.name;
    if (found) {
      EXPECT_STREQ(value, c.value) << "\"" << c.text << "\" " << c.name;
    }
  }
}

// Length 199 is the longest value kept whole and 200 the first that loses a character; 4000 is far
// beyond the buffer.
TEST(ReadX264Option, LongValueIsCutTo199Characters) {
  // The canary lies directly behind the value, so a write past the value's end changes its '#'
  // bytes.
  struct Guarded {
    char value[kX264OptionValueSize];
    char canary[32];
  } guarded;
  for (size_t length : {199u, 200u, 250u, 4000u}) {
    // Both arrays are refilled for each length, so the result of one round cannot satisfy the
    // next.
    std::memset(&guarded, '#', sizeof guarded);
    const std::string text = "--me " + std::string(length, 'x') + " --cabac 1";
    ASSERT_TRUE(ReadX264Option(text.c_str(), "--me", guarded.value));
    EXPECT_EQ(std::string(guarded.value), std::string(199, 'x').substr(0, length)) << length;
    EXPECT_EQ(std::string(guarded.canary, sizeof guarded.canary), std::string(32, '#'));
  }
}

// The word after "--profile" must match in full and in case, so "high10" is not taken as "high".
// Anything else gives kProfileChoiceNone rather than an error, and with two "--profile" options
// the first one counts.
TEST(ProfileChoiceFromText, OnlyTheThreeExactNamesCount) {
  struct Case {
    const char* text;
    H264ProfileChoice choice;
  };
  const Case cases[] = {
      {"", kProfileChoiceNone},
      {"--profile", kProfileChoiceNone},
      {"--profile ", kProfileChoiceNone},
      {"--profile baseline", kProfileChoiceBaseline},
      {"--profile=main", kProfileChoiceMain},
      {"--me dia --profile   high --cabac 1", kProfileChoiceHigh},
      {"--profile high10", kProfileChoiceNone},
      {"--profile HIGH", kProfileChoiceNone},
      {"--profile high444", kProfileChoiceNone},
      {"--profilehigh", kProfileChoiceNone},  // 'h' is the skipped character: "igh"
      {"--profile main --profile high", kProfileChoiceMain},
  };
  for (const Case& c : cases) EXPECT_EQ(ProfileChoiceFromText(c.text), c.choice) << c.text;
}

// The rules apply in order. A rate above 100 without kFlagBitRate gives "high444" whatever else is
// set; then interlacing lifts everything but high to "main"; then the choice decides. For 5000
// with bit rate, interlaced and baseline, the first rule is passed over and the second gives
// "main".
TEST(H264ProfileName, LosslessThenInterlacingThenTheChoice) {
  struct Case {
    int32_t rate;
    EncoderFlags flags;
    H264ProfileChoice choice;
    const char* profile;
  };
  const EncoderFlags kInterlaced = kFlagInterlaced;
  const EncoderFlags kBitRate = kFlagBitRate;
  const Case cases[] = {
      // A quality above 100 is lossless, which only High 4:4:4 allows.
      {101, 0, kProfileChoiceNone, "high444"},
      {101, 0, kProfileChoiceBaseline, "high444"},
      {500, kInterlaced, kProfileChoiceHigh, "high444"},
      {101, kFlagAutoThreads | kFlagLevel0, kProfileChoiceMain, "high444"},
      // As a bit rate, 101 is an ordinary number.
      {101, kBitRate, kProfileChoiceNone, "baseline"},
      {101, kBitRate, kProfileChoiceHigh, "high"},
      {5000, kBitRate | kInterlaced, kProfileChoiceBaseline, "main"},
      // Interlaced pictures: never baseline.
      {50, kInterlaced, kProfileChoiceNone, "main"},
      {50, kInterlaced, kProfileChoiceBaseline, "main"},
      {50, kInterlaced, kProfileChoiceMain, "main"},
      {50, kInterlaced, kProfileChoiceHigh, "high"},
      // Progressive pictures follow the choice; none is baseline.
      {100, 0, kProfileChoiceNone, "baseline"},
      {0, 0, kProfileChoiceBaseline, "baseline"},
      {-7, 0, kProfileChoiceMain, "main"},
      {80, 0, kProfileChoiceHigh, "high"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(H264ProfileName(c.rate, c.flags, c.choice), c.profile)
        << "rate " << c.rate << " flags " << c.flags << " choice " << c.choice;
}

// Runs the text through ProfileChoiceFromText into H264ProfileName at rate 50, which is below the
// lossless limit, so only the text and the interlaced flag decide. "high10" becomes no choice and
// so "baseline".
TEST(H264ProfileName, FromTheOptionText) {
  struct Case {
    const char* text;
    EncoderFlags flags;
    const char* profile;
  };
  const Case cases[] = {
      {"", 0, "baseline"},
      {"--profile high10", 0, "baseline"},
      {"--profile baseline", kFlagInterlaced, "main"},
      {"--profile high", kFlagInterlaced, "high"},
      {"--profile=main --cabac 1", 0, "main"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(H264ProfileName(50, c.flags, ProfileChoiceFromText(c.text)), c.profile)
        << c.text;
}

}  // namespace
