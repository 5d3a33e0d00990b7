// The type-1 decoder's rules around the stream: open and closed states, the
// input copy's growth, refused arguments and pictures, the format line, two
// decoders at once, and the end of the process on destroying an open one.
#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "H264Decoder/H264Decoder.h"
#include "parvenix.h"
#include "support/ErrorExitCheck.h"
#include "support/Ffmpeg.h"
#include "support/Files.h"
#include "support/H264DecodeStreams.h"
#include "support/TempDir.h"

namespace {

constexpr int32_t kType = PX_CODEC_H264_DECODER;

// Serves both to find a statement's line and to build the expected log text, so it must match the
// path the library writes.
constexpr char kSource[] = "src/H264Decoder/H264Decoder.cpp";

// Small real streams, made once per test program.
class DecoderTest : public ::testing::Test {
 protected:
  // Runs once before the first test. Any early return leaves small_i420_ null, which SetUp takes
  // as the sign to skip.
  static void SetUpTestSuite() {
    if (!HaveFfmpeg()) return;
    dir_ = new TempDir();
    small_ = new H264TestStream();
    other_ = new H264TestStream();
    // The streams differ in size and profile, so that a mix-up between two decoders cannot go
    // unnoticed. Baseline has no B-frames and zerolatency turns them off, so pictures come out in
    // the order their units go in.
    if (!EncodeClipWithLibx264(dir_->path(), "small", 64, 48, 8, "yuv420p",
                               "-profile:v baseline", small_) ||
        !EncodeClipWithLibx264(dir_->path(), "other", 96, 64, 8, "yuv420p",
                               "-profile:v high -tune zerolatency", other_))
      return;
    // ffmpeg's own decoding of the same files is the reference that the library's pictures are
    // compared with, byte for byte.
    small_i420_ = new std::vector<uint8_t>(FfmpegDecodeH264(small_->file, "yuv420p"));
    other_i420_ = new std::vector<uint8_t>(FfmpegDecodeH264(other_->file, "yuv420p"));
  }
  // Deleting a null pointer does nothing, so this also fits a set-up that stopped early.
  static void TearDownTestSuite() {
    delete small_i420_;
    delete other_i420_;
    delete small_;
    delete other_;
    delete dir_;
    small_i420_ = other_i420_ = nullptr;
    small_ = other_ = nullptr;
    dir_ = nullptr;
  }
  void SetUp() override {
    // The null test must come first. Once small_i420_ is set, other_i420_ is set too, because both
    // are assigned one after the other.
    if (small_i420_ == nullptr || small_i420_->empty() || other_i420_->empty())
      GTEST_SKIP() << "ffmpeg with libx264 not available";
  }

  // The reference holds its pictures end to end. A 64x48 I420 picture takes 64 * 48 * 3 / 2 = 4608
  // bytes, so i = 2 gives bytes 9216 to 13,823. The caller keeps i below the number of frames.
  static std::vector<uint8_t> SmallPicture(size_t i) {
    const size_t bytes = DecodedPictureBytes(64, 48, PX_PIXEL_I420);
    return {small_i420_->begin() + static_cast<std::ptrdiff_t>(bytes * i),
            small_i420_->begin() + static_cast<std::ptrdiff_t>(bytes * (i + 1))};
  }
  // Leaves flipping and post-processing off; FlipAndPostprocessingChangeNothing passes other
  // values for them.
  static bool Decode(void* decoder, const std::vector<uint8_t>& unit, void* output) {
    return PX_Decoder_DecodeVideoFrame(decoder, kType, unit.data(),
                                       static_cast<int32_t>(unit.size()), output, false, 0);
  }

  // Static because googletest builds a new fixture object for each test, while encoding the clips
  // is worth doing once. Tests share these and must not change them.
  static TempDir* dir_;
  static H264TestStream* small_;
  static H264TestStream* other_;
  static std::vector<uint8_t>* small_i420_;
  static std::vector<uint8_t>* other_i420_;
};

TempDir* DecoderTest::dir_ = nullptr;
H264TestStream* DecoderTest::small_ = nullptr;
H264TestStream* DecoderTest::other_ = nullptr;
std::vector<uint8_t>* DecoderTest::small_i420_ = nullptr;
std::vector<uint8_t>* DecoderTest::other_i420_ = nullptr;

// Takes one decoder through never opened, open, closed and open again. Outside the open state a
// decode must return false and leave the output as it was.
TEST_F(DecoderTest, DecodesOnlyWhileOpen) {
  void* decoder = PX_CreateObject(kType, 0);
  ASSERT_NE(decoder, nullptr);
  OffsetBuffer output(DecodedPictureBytes(64, 48, PX_PIXEL_I420), 0);
  output.Fill(0x5A);
  // A snapshot of the fill pattern, compared after each refused decode to show that no byte was
  // written.
  const std::vector<uint8_t> untouched(output.data(), output.data() + output.size());

  EXPECT_FALSE(Decode(decoder, small_->units[0], output.data())) << "before the first init";
  PX_Decoder_ExitDecoder(decoder, kType);  // never opened: changes nothing
  EXPECT_FALSE(Decode(decoder, small_->units[0], output.data()));
  EXPECT_EQ(std::vector<uint8_t>(output.data(), output.data() + output.size()), untouched);

  ASSERT_TRUE(PX_Decoder_InitDecoder(decoder, kType, 64, 48, PX_PIXEL_I420));
  ASSERT_TRUE(Decode(decoder, small_->units[0], output.data()));
  EXPECT_EQ(std::vector<uint8_t>(output.data(), output.data() + output.size()), SmallPicture(0));
  PX_Decoder_ExitDecoder(decoder, kType);

  // Filled again because the buffer now holds picture 0, which would not match the snapshot.
  output.Fill(0x5A);
  // Unit 1 is the one that would follow in the stream, so the closed state is what makes this
  // fail.
  EXPECT_FALSE(Decode(decoder, small_->units[1], output.data())) << "after exit";
  EXPECT_EQ(std::vector<uint8_t>(output.data(), output.data() + output.size()), untouched);
  // A second exit in a row must be as harmless as the one before the first init.
  PX_Decoder_ExitDecoder(decoder, kType);

  // Opened again, it starts afresh.
  ASSERT_TRUE(PX_Decoder_InitDecoder(decoder, kType, 64, 48, PX_PIXEL_I420));
  // Goes back to the stream's first unit, and the result must equal picture 0 from the first time
  // round.
  ASSERT_TRUE(Decode(decoder, small_->units[0], output.data()));
  EXPECT_EQ(std::vector<uint8_t>(output.data(), output.data() + output.size()), SmallPicture(0));
  PX_Decoder_ExitDecoder(decoder, kType);
  PX_DestroyObject(decoder, kType);
}

// Tries a second init with different settings and one with the same settings, as neither may be
// accepted. Decoding the whole stream afterwards shows that the first size and format are still in
// force.
TEST_F(DecoderTest, SecondInitWhileOpenFailsAndKeepsTheFirst) {
  void* decoder = PX_CreateObject(kType, 0);
  ASSERT_TRUE(PX_Decoder_InitDecoder(decoder, kType, 64, 48, PX_PIXEL_I420));
  EXPECT_FALSE(PX_Decoder_InitDecoder(decoder, kType, 96, 64, PX_PIXEL_BGR24));
  EXPECT_FALSE(PX_Decoder_InitDecoder(decoder, kType, 64, 48, PX_PIXEL_I420));
  OffsetBuffer output(DecodedPictureBytes(64, 48, PX_PIXEL_I420), 0);
  for (size_t i = 0; i < small_->units.size(); ++i) {
    ASSERT_TRUE(Decode(decoder, small_->units[i], output.data())) << i;
    EXPECT_EQ(std::vector<uint8_t>(output.data(), output.data() + output.size()), SmallPicture(i))
        << i;
  }
  EXPECT_TRUE(output.GuardIntact());
  PX_Decoder_ExitDecoder(decoder, kType);
  PX_DestroyObject(decoder, kType);
}

// Growth below length + 16,400 to length + 32,784; the size survives exit.
TEST_F(DecoderTest, InputCopyGrowsByItsRule) {
  struct Step {
    int32_t length;
    int32_t size_after;
  };
  // Traced by the rule: 1000 gives 1000 + 32,784 = 33,784. 17,000 needs 33,400 and fits, 20,000
  // needs 36,400 and grows to 52,784, and 100 does not shrink it. 36,384 needs exactly 52,784 and
  // still fits; one byte more grows it to 69,169.
  const Step steps[] = {{1000, 33784}, {17000, 33784}, {20000, 52784}, {100, 52784},
                        {36384, 52784}, {36385, 69169}};
  // Long enough for the largest length in the table, 36,385.
  std::vector<uint8_t> junk(40000, 0);
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<uint8_t>(i * 7);
  void* object = PX_CreateObject(kType, 0);
  // The size is not offered by the PX_ calls, so the test goes to the class itself. The cast holds
  // only while PX_CreateObject returns the address of the H264Decoder object.
  auto* decoder = static_cast<H264Decoder*>(object);
  EXPECT_EQ(decoder->InputBufferSize(), 0);
  ASSERT_TRUE(PX_Decoder_InitDecoder(object, kType, 64, 48, PX_PIXEL_I420));
  std::vector<uint8_t> output(DecodedPictureBytes(64, 48, PX_PIXEL_I420));
  for (const Step& s : steps) {
    // The result is ignored: the bytes are no real stream, and only the growth of the copy matters
    // here.
    PX_Decoder_DecodeVideoFrame(object, kType, junk.data(), s.length, output.data(), false, 0);
    EXPECT_EQ(decoder->InputBufferSize(), s.size_after) << "length " << s.length;
  }
  // A length whose room would pass the signed 32-bit range is refused before
  // a byte is read.
  for (int32_t length : {INT32_MAX - 32783, INT32_MAX}) {
    // INT32_MAX - 32,783 is the smallest length whose sum with 32,784 passes INT32_MAX. The junk
    // buffer has just 40,000 bytes, so reading by the stated length would run far past its end.
    EXPECT_FALSE(
        PX_Decoder_DecodeVideoFrame(object, kType, junk.data(), length, output.data(), false, 0));
    EXPECT_EQ(decoder->InputBufferSize(), 69169);
  }
  PX_Decoder_ExitDecoder(object, kType);
  EXPECT_EQ(decoder->InputBufferSize(), 69169);
  ASSERT_TRUE(PX_Decoder_InitDecoder(object, kType, 64, 48, PX_PIXEL_I420));
  // A real unit decoded after the reopening shows that the junk fed in earlier does not spoil the
  // next session, and it is small enough to leave the buffer size alone.
  EXPECT_TRUE(Decode(object, small_->units[0], output.data()));
  EXPECT_EQ(decoder->InputBufferSize(), 69169);
  PX_Decoder_ExitDecoder(object, kType);
  PX_DestroyObject(object, kType);
}

// Every format is written top row first and without post-processing,
// whatever the two arguments say.
TEST_F(DecoderTest, FlipAndPostprocessingChangeNothing) {
  for (int32_t format : {PX_PIXEL_I420, PX_PIXEL_YUY2, PX_PIXEL_BGR24}) {
    // Two decoders, because later units build on earlier pictures: passing each unit twice to a
    // single decoder would upset its state.
    void* plain = PX_CreateObject(kType, 0);
    void* flipped = PX_CreateObject(kType, 0);
    ASSERT_TRUE(PX_Decoder_InitDecoder(plain, kType, 64, 48, format));
    ASSERT_TRUE(PX_Decoder_InitDecoder(flipped, kType, 64, 48, format));
    const size_t bytes = DecodedPictureBytes(64, 48, format);
    OffsetBuffer a(bytes, 0), b(bytes, 0);
    for (size_t i = 0; i < small_->units.size(); ++i) {
      const std::vector<uint8_t>& unit = small_->units[i];
      const int32_t length = static_cast<int32_t>(unit.size());
      // Different fills, so that a byte which neither decoder writes shows up as a difference.
      a.Fill(0);
      b.Fill(0xFF);
      ASSERT_TRUE(PX_Decoder_DecodeVideoFrame(plain, kType, unit.data(), length, a.data(), false, 0));
      // Over the eight frames i % 8 takes the post-processing argument through 0 to 7, with
      // flipping asked for each time.
      ASSERT_TRUE(PX_Decoder_DecodeVideoFrame(flipped, kType, unit.data(), length, b.data(), true,
                                              static_cast<int32_t>(i % 8)));
      EXPECT_EQ(std::vector<uint8_t>(a.data(), a.data() + bytes),
                std::vector<uint8_t>(b.data(), b.data() + bytes))
          << "format " << format << " frame " << i;
    }
    for (void* decoder : {plain, flipped}) {
      PX_Decoder_ExitDecoder(decoder, kType);
      PX_DestroyObject(decoder, kType);
    }
  }
}

// A host's bad arguments fail the call without a line; the frame handed in
// with a null output is still decoded, so the next picture is right.
TEST_F(DecoderTest, BadArgumentsFailWithoutEndingTheProcess) {
  TempDir work;
  // The log is looked up by a relative name, so the test moves to a fresh directory where no
  // earlier log can be mistaken for its own. Being declared after the TempDir, it is destroyed
  // before it.
  ScopedChdir in(work.path());
  for (int32_t format : {PX_PIXEL_I420, PX_PIXEL_YUY2, PX_PIXEL_BGR24}) {
    void* decoder = PX_CreateObject(kType, 0);
    ASSERT_TRUE(PX_Decoder_InitDecoder(decoder, kType, 64, 48, format));
    OffsetBuffer output(DecodedPictureBytes(64, 48, format), 0);
    const std::vector<uint8_t>& unit = small_->units[0];
    // The null unit is tried with length 0 and with a plausible length, since neither may lead to
    // a read through the pointer.
    EXPECT_FALSE(PX_Decoder_DecodeVideoFrame(decoder, kType, nullptr, 0, output.data(), false, 0));
    EXPECT_FALSE(PX_Decoder_DecodeVideoFrame(decoder, kType, nullptr, 100, output.data(), false, 0));
    EXPECT_FALSE(PX_Decoder_DecodeVideoFrame(decoder, kType, unit.data(), -1, output.data(), false, 0));
    // INT32_MIN has no positive counterpart in 32 bits, so a check that negated the length would
    // not catch it.
    EXPECT_FALSE(
        PX_Decoder_DecodeVideoFrame(decoder, kType, unit.data(), INT32_MIN, output.data(), false, 0));
    EXPECT_FALSE(PX_Decoder_DecodeVideoFrame(decoder, kType, unit.data(), 0, output.data(), false, 0));
    EXPECT_FALSE(Decode(decoder, unit, nullptr)) << "format " << format;
    // The reference pictures exist in I420 only. Unit 1 depends on what unit 0 set up, so it gives
    // picture 1 only if the call with the null output still decoded its unit.
    if (format == PX_PIXEL_I420) {
      ASSERT_TRUE(Decode(decoder, small_->units[1], output.data()));
      EXPECT_EQ(std::vector<uint8_t>(output.data(), output.data() + output.size()), SmallPicture(1));
    }
    PX_Decoder_ExitDecoder(decoder, kType);
    PX_DestroyObject(decoder, kType);
  }
  EXPECT_FALSE(FileExists("ExceptionLog.txt"));
}

// Init takes such a format without complaint; the refusal comes with each frame, which returns
// false, leaves the output alone and writes no log.
TEST_F(DecoderTest, OutputFormatOutsideTheTableOpensAndFailsEveryFrame) {
  TempDir work;
  ScopedChdir in(work.path());
  for (int32_t format : {PX_PIXEL_RGB555, 3, PX_PIXEL_YCBCR444, 1000, -1}) {
    const DecodeRun run = DecodeWithLibrary(small_->units, 64, 48, format);
    // A full set of results shows that the init succeeded and that decoding went on after the
    // first failure.
    ASSERT_EQ(run.results.size(), small_->units.size()) << "format " << format << " opens";
    for (bool result : run.results) EXPECT_FALSE(result) << "format " << format;
    EXPECT_TRUE(run.untouched_on_false) << "format " << format;
  }
  EXPECT_FALSE(FileExists("ExceptionLog.txt"));
}

TEST_F(DecoderTest, PictureOfAnotherSizeFailsWithoutALine) {
  TempDir work;
  ScopedChdir in(work.path());
  // The stream is 64x48. The sizes include a height or width off by 2, and 48x64 and -64x-48,
  // whose products are the same 3072 pixels, so a check of the area alone would let them through.
  const int sizes[][2] = {{96, 64}, {64, 50}, {66, 48}, {48, 64}, {0, 0}, {-64, -48}};
  for (const auto& size : sizes) {
    for (int32_t format : {PX_PIXEL_I420, PX_PIXEL_BGR24}) {
      const DecodeRun run = DecodeWithLibrary(small_->units, size[0], size[1], format);
      ASSERT_EQ(run.results.size(), small_->units.size());
      for (bool result : run.results) EXPECT_FALSE(result) << size[0] << "x" << size[1];
      EXPECT_TRUE(run.untouched_on_false);
    }
  }
  EXPECT_FALSE(FileExists("ExceptionLog.txt"));
}

// Anything but 8-bit 4:2:0: one not-fatal line per picture, false, and the
// process goes on decoding.
TEST_F(DecoderTest, OtherPictureFormatsWriteOneLineEachAndFail) {
  struct FormatCase {
    const char* name;
    const char* pix_fmt;
    const char* x264;
  };
  const FormatCase cases[] = {
      {"yuv422", "yuv422p", "-profile:v high422 -tune zerolatency"},
      {"yuv420_10bit", "yuv420p10le", "-profile:v high10 -tune zerolatency"},
      {"yuv444", "yuv444p", "-profile:v high444 -tune zerolatency"},
  };
  // The line is found by searching the source for this statement, so it may move, but rewording it
  // there means changing the text here as well.
  const int line = SourceLine(kSource, "runtime_error(__FILE__, __LINE__, EmptyString, false)");
  // Stops here if the statement is not found, instead of comparing the log with a meaningless line
  // number.
  ASSERT_GT(line, 0);
  const std::string text =
      std::string("runtime_error: File: ") + kSource + ", Line: " + std::to_string(line);
  for (const FormatCase& c : cases) {
    H264TestStream stream;
    ASSERT_TRUE(EncodeClipWithLibx264(dir_->path(), c.name, 64, 48, 5, c.pix_fmt, c.x264, &stream));
    // A new directory for each stream, so that the lines of one case do not add to the count of
    // the next.
    TempDir work;
    ScopedChdir in(work.path());
    // Taken before the first decode, as the earliest time a line's stamp may carry.
    const std::time_t from = std::time(nullptr);
    for (int32_t format : {PX_PIXEL_I420, PX_PIXEL_YUY2, PX_PIXEL_BGR24}) {
      const DecodeRun run = DecodeWithLibrary(stream.units, 64, 48, format);
      ASSERT_EQ(run.results.size(), 5u);
      for (bool result : run.results) EXPECT_FALSE(result) << c.name;
      EXPECT_TRUE(run.untouched_on_false) << c.name;
    }
    // Three output formats times five pictures make 15 equal lines, gathered in one log across the
    // three runs.
    EXPECT_TRUE(LogHolds(work.path(), std::vector<LogLine>(15, Stamped(text)), from)) << c.name;
    // Still alive and decoding.
    const DecodeRun good = DecodeWithLibrary(small_->units, 64, 48, PX_PIXEL_I420);
    // Must stop the test on failure, because the next line reads picture 3.
    ASSERT_EQ(good.pictures.size(), small_->units.size());
    EXPECT_EQ(good.pictures[3], SmallPicture(3));
  }
}

// Two decoders of different streams, interleaved on one thread and then each
// on its own thread, each give its own stream's pictures.
TEST_F(DecoderTest, TwoDecodersSideBySide) {
  const size_t small_bytes = DecodedPictureBytes(64, 48, PX_PIXEL_I420);
  const size_t other_bytes = DecodedPictureBytes(96, 64, PX_PIXEL_I420);
  void* a = PX_CreateObject(kType, 0);
  void* b = PX_CreateObject(kType, 0);
  ASSERT_TRUE(PX_Decoder_InitDecoder(a, kType, 64, 48, PX_PIXEL_I420));
  ASSERT_TRUE(PX_Decoder_InitDecoder(b, kType, 96, 64, PX_PIXEL_I420));
  std::vector<uint8_t> out_a(small_bytes), out_b(other_bytes);
  for (size_t i = 0; i < small_->units.size(); ++i) {
    // The two decoders take turns unit by unit, so state shared between them would spoil the very
    // next picture.
    ASSERT_TRUE(Decode(a, small_->units[i], out_a.data()));
    ASSERT_TRUE(Decode(b, other_->units[i], out_b.data()));
    EXPECT_EQ(out_a, SmallPicture(i));
    // Picture i of the other stream starts at 9216 * i, as 96 * 64 * 3 / 2 = 9216.
    EXPECT_TRUE(std::equal(out_b.begin(), out_b.end(),
                           other_i420_->begin() + static_cast<std::ptrdiff_t>(other_bytes * i)));
  }
  PX_Decoder_ExitDecoder(a, kType);
  PX_Decoder_ExitDecoder(b, kType);
  PX_DestroyObject(a, kType);
  PX_DestroyObject(b, kType);

  // Each thread fills its own run, and the comparison waits until both have been joined, so
  // nothing here needs a lock.
  DecodeRun run_a, run_b;
  std::thread ta([&] { run_a = DecodeWithLibrary(small_->units, 64, 48, PX_PIXEL_I420); });
  std::thread tb([&] { run_b = DecodeWithLibrary(other_->units, 96, 64, PX_PIXEL_I420); });
  ta.join();
  tb.join();
  ASSERT_EQ(run_a.pictures.size(), small_->units.size());
  // Checked as well because the loop below counts by run_a and indexes run_b with the same i.
  ASSERT_EQ(run_b.pictures.size(), other_->units.size());
  for (size_t i = 0; i < run_a.pictures.size(); ++i) {
    EXPECT_EQ(run_a.pictures[i], SmallPicture(i));
    EXPECT_TRUE(std::equal(run_b.pictures[i].begin(), run_b.pictures[i].end(),
                           other_i420_->begin() + static_cast<std::ptrdiff_t>(other_bytes * i)));
  }
}

TEST_F(DecoderTest, DestroyingAnOpenDecoderEndsTheProcess) {
  TempDir work;
  ScopedChdir in(work.path());
  // Closed first, it is simply freed.
  void* closed = PX_CreateObject(kType, 0);
  // The counterpart of the case below: the same calls with an exit before the destroy must leave
  // no log, so the line checked at the end comes from the open decoder alone.
  ASSERT_TRUE(PX_Decoder_InitDecoder(closed, kType, 64, 48, PX_PIXEL_I420));
  PX_Decoder_ExitDecoder(closed, kType);
  PX_DestroyObject(closed, kType);
  EXPECT_FALSE(FileExists("ExceptionLog.txt"));

  const std::time_t from = std::time(nullptr);
  // The decoder is created inside the block, so the process that ends is the one that opened it.
  PX_EXPECT_EXIT_1({
    void* open = PX_CreateObject(kType, 0);
    PX_Decoder_InitDecoder(open, kType, 64, 48, PX_PIXEL_I420);
    PX_DestroyObject(open, kType);
  });
  // The log must name the destructor as the place of the error, which tells this ending apart from
  // an exit for some other reason.
  EXPECT_TRUE(LogHolds(work.path(), {Stamped(ProgramBugText(kSource, "H264Decoder::~H264Decoder()"))},
                       from));
}

}  // namespace
