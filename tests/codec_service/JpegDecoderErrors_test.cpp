// What PX_DecodeJPEG does with calls it cannot serve and with damaged data:
// its result, what it writes to standard error, the sizes it stores and the
// output it leaves alone.
#include <gtest/gtest.h>

#include "JpegTestImages.h"
#include "parvenix.h"

namespace {

const char kFatal[] = "Fatal error occurs in the JPEG decoder library!\n";
const char kFill[] = "Found error in FillInputBuffer()!\n";
const char kSkip[] = "Found error in SkipInputData()!\n";
// The JPEG library's own warning, through its standard error manager.
const char kPrematureEnd[] = "Corrupt JPEG data: premature end of data segment\n";

constexpr int32_t kUntouched = -7;
constexpr uint8_t kFill8 = 0x5A;

struct Call {
  bool result = true;
  int32_t width = kUntouched;
  int32_t height = kUntouched;
  std::string messages;
  bool output_untouched = false;
};

// One call with an output of `room` bytes (none when `room` is negative); the
// buffer's bytes all start as kFill8. `output_size` is what the call is told.
Call DecodeCall(const TempDir& dir, const void* data, int32_t length, int32_t format, long room,
                int32_t output_size) {
  Call call;
  std::vector<uint8_t> output(room > 0 ? static_cast<size_t>(room) : 1, kFill8);
  {
    jpeg_test::StderrCapture capture(dir);
    call.result = PX_DecodeJPEG(data, length, format, room >= 0 ? output.data() : nullptr,
                                output_size, &call.width, &call.height, false, 1);
    call.messages = capture.Finish();
  }
  call.output_untouched =
      std::all_of(output.begin(), output.end(), [](uint8_t b) { return b == kFill8; });
  return call;
}

Call DecodeCall(const TempDir& dir, const std::vector<uint8_t>& file, int32_t format, long room,
                int32_t output_size) {
  return DecodeCall(dir, file.data(), static_cast<int32_t>(file.size()), format, room, output_size);
}

constexpr int kWidth = 40, kHeight = 24;
constexpr long kPicture = kWidth * kHeight * 3;

TEST(JpegDecodeRefusal, ReadsNothingAndWritesNothing) {
  TempDir dir;
  const std::vector<uint8_t> file = jpeg_test::ClipJpeg(dir, kWidth, kHeight, "");
  struct Refused {
    const char* name;
    const void* data;
    int32_t length;
    int32_t format;
  };
  const Refused cases[] = {
      {"pixel format 4", file.data(), static_cast<int32_t>(file.size()), PX_PIXEL_I420},
      {"pixel format 0", file.data(), static_cast<int32_t>(file.size()), PX_PIXEL_RGB555},
      {"pixel format 2", file.data(), static_cast<int32_t>(file.size()), PX_PIXEL_YUY2},
      {"pixel format 21", file.data(), static_cast<int32_t>(file.size()), 21},
      {"pixel format -1", file.data(), static_cast<int32_t>(file.size()), -1},
      // A decoder that took these would read far past the file.
      {"length -1", file.data(), -1, PX_PIXEL_BGR24},
      {"length INT32_MIN", file.data(), INT32_MIN, PX_PIXEL_YCBCR444},
      {"null data", nullptr, static_cast<int32_t>(file.size()), PX_PIXEL_BGR24},
      {"null data, length 0", nullptr, 0, PX_PIXEL_BGR24},
  };
  for (const Refused& test : cases) {
    for (long room : {kPicture, -1L}) {
      SCOPED_TRACE(std::string(test.name) + (room < 0 ? ", null output" : ", with output"));
      const Call call = DecodeCall(dir, test.data, test.length, test.format, room,
                                   static_cast<int32_t>(kPicture));
      EXPECT_FALSE(call.result);
      EXPECT_EQ(call.messages, "");
      EXPECT_EQ(call.width, kUntouched);
      EXPECT_EQ(call.height, kUntouched);
      EXPECT_TRUE(call.output_untouched);
    }
  }
}

TEST(JpegDecodeRefusal, FailsAfterTheSizesAreStored) {
  TempDir dir;
  const std::vector<uint8_t> ycbcr = jpeg_test::ClipJpeg(dir, kWidth, kHeight, "");
  const std::vector<uint8_t> grey = jpeg_test::ClipJpeg(dir, kWidth, kHeight, "-grayscale");
  const std::vector<uint8_t> rgb = jpeg_test::ClipJpeg(dir, kWidth, kHeight, "-rgb");
  struct Sized {
    const char* name;
    const std::vector<uint8_t>* file;
    int32_t format;
    long room;
    int32_t output_size;
    bool result;
    const char* messages;
  };
  const Sized cases[] = {
      {"output of exactly the picture", &ycbcr, PX_PIXEL_BGR24, kPicture, kPicture, true, ""},
      {"output one byte too small", &ycbcr, PX_PIXEL_BGR24, kPicture, kPicture - 1, false, ""},
      {"format 20, one byte too small", &ycbcr, PX_PIXEL_YCBCR444, kPicture, kPicture - 1, false,
       ""},
      {"output size 0", &ycbcr, PX_PIXEL_BGR24, kPicture, 0, false, ""},
      {"output size -1", &ycbcr, PX_PIXEL_BGR24, kPicture, -1, false, ""},
      {"greyscale with format 20", &grey, PX_PIXEL_YCBCR444, kPicture, kPicture, false, kFatal},
      {"RGB-coded with format 20", &rgb, PX_PIXEL_YCBCR444, kPicture, kPicture, false, kFatal},
  };
  for (const Sized& test : cases) {
    SCOPED_TRACE(test.name);
    const Call call = DecodeCall(dir, *test.file, test.format, test.room, test.output_size);
    EXPECT_EQ(call.result, test.result);
    EXPECT_EQ(call.messages, test.messages);
    EXPECT_EQ(call.width, kWidth);
    EXPECT_EQ(call.height, kHeight);
    EXPECT_EQ(call.output_untouched, !test.result);
  }
}

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  return std::vector<uint8_t>(values.begin(), values.end());
}

TEST(JpegDecodeDamage, DataWithoutAnImageFailsWithTheMessages) {
  TempDir dir;
  const std::vector<uint8_t> file = jpeg_test::ClipJpeg(dir, kWidth, kHeight, "");
  // cjpeg writes SOI and a JFIF APP0 of 16 bytes before the tables.
  ASSERT_EQ(file[2], 0xFF);
  ASSERT_EQ(file[3], JPEG_APP0);
  ASSERT_EQ(file[5], 16);
  struct Damaged {
    const char* name;
    std::vector<uint8_t> data;
    int32_t length;  // of the data handed over
    std::string messages;
  };

  const Damaged cases[] = {
      {"ten bytes that are not a JPEG", Bytes({'n', 'o', 't', ' ', 'a', ' ', 'J', 'P', 'E', 'G'}),
       10, kFatal},
      {"no data", file, 0, std::string(kFill) + kFatal},
      {"cut short after the first marker segment", file, 20, std::string(kFill) + kFatal},
      // A comment of 254 bytes of which ten are there: skipped past the end.
      {"comment longer than the data",
       Bytes({0xFF, 0xD8, 0xFF, 0xFE, 0x01, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), 16,
       std::string(kSkip) + kFatal},
      // The end marker again at each request, until the frame header fails.
      {"cut short in the frame header", file, 160,
       std::string(kFill) + kFill + kFill + kFill + kFatal},
  };
  for (const Damaged& test : cases) {
    SCOPED_TRACE(test.name);
    for (long room : {kPicture, -1L}) {
      const Call call = DecodeCall(dir, test.data.data(), test.length, PX_PIXEL_BGR24, room,
                                   static_cast<int32_t>(kPicture));
      EXPECT_FALSE(call.result);
      EXPECT_EQ(call.messages, test.messages);
      EXPECT_EQ(call.width, kUntouched);
      EXPECT_EQ(call.height, kUntouched);
      EXPECT_TRUE(call.output_untouched);
    }
  }
}

// Offset of the first start-of-scan marker, or the size when there is none.
size_t FirstScan(const std::vector<uint8_t>& file) {
  for (size_t i = 2; i + 1 < file.size(); ++i)
    if (file[i] == 0xFF && file[i + 1] == 0xDA) return i;  // SOS
  return file.size();
}

// The source supplies an end-of-image marker where the data runs out, and the
// library completes the picture as its own memory source does.
TEST(JpegDecodeDamage, FileCutShortInItsScanDataIsCompleted) {
  TempDir dir;
  constexpr int kCutWidth = 96, kCutHeight = 64;
  struct CutCase {
    const char* options;
    std::string messages;
  };
  // A progressive file cut within a later scan ends that scan without
  // missing a bit that the decoder asked for, so the library does not warn.
  const CutCase cases[] = {
      {"", std::string(kFill) + kPrematureEnd},
      {"-progressive", kFill},
      {"-restart 1 -sample 1x1", std::string(kFill) + kPrematureEnd},
  };
  for (const CutCase& test : cases) {
    const char* options = test.options;
    const std::vector<uint8_t> file = jpeg_test::ClipJpeg(dir, kCutWidth, kCutHeight, options);
    const size_t scan = FirstScan(file);
    ASSERT_LT(scan, file.size());
    // Halfway through the scan data.
    const size_t half = scan + (file.size() - scan) / 2;
    const std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<long>(half));
    for (bool fast : {false, true}) {
      SCOPED_TRACE(std::string("\"") + options + "\"" + (fast ? ", fast" : ", accurate"));
      std::vector<uint8_t> output(kCutWidth * kCutHeight * 3);
      int32_t width = kUntouched, height = kUntouched;
      jpeg_test::StderrCapture capture(dir);
      EXPECT_TRUE(PX_DecodeJPEG(cut.data(), static_cast<int32_t>(cut.size()), PX_PIXEL_BGR24,
                                output.data(), static_cast<int32_t>(output.size()), &width, &height,
                                false, !fast));
      EXPECT_EQ(capture.Finish(), test.messages);
      EXPECT_EQ(width, kCutWidth);
      EXPECT_EQ(height, kCutHeight);
      EXPECT_EQ(output, jpeg_test::ExpectedFormat1(cut, jpeg_test::Order::kBgr, fast));
    }
  }
}

}  // namespace
