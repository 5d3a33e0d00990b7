// The checked string, memory and file helpers: bounded results, and every
// refusal with its exact lines in "ExceptionLog.txt".
#include "Library/Tools.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cinttypes>
#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "Library/DateTime.h"
#include "parvenix.h"
#include "support/ErrorExitCheck.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace {

// Runs the string, memory, pixel and file helpers against tables of inputs and compares whole
// buffers, so that both the bytes written and the bytes left alone are checked. Text results land
// in a Guarded buffer, whose border shows a write outside the stated size. Calls that must be
// refused go through the death tests, which pair each call with the log lines expected from it.
// Those tests find the reporting check by a piece of text from the source file, so rewording such
// a check or function head there means changing the anchor here too.
constexpr const char* kSource = "src/Library/Tools.cpp";
// Differs from the '?' filler, from the terminator and from every character the tests copy, so a
// stray write of any of them changes a guard.
constexpr char kGuard = '#';

// A buffer of `size` bytes with guard bytes on both sides.
class Guarded {
 public:
  // Layout is 8 guard bytes, `size` bytes of '?', 8 guard bytes. `initial` is then laid over the
  // filler with its terminator if that fits: size 4 with "ab" gives "ab\0?", while size 4 with 16
  // letters gives four letters and no terminator. The default "" still writes one zero into the
  // first byte.
  explicit Guarded(size_t size, const char* initial = "") : bytes_(size + 16, kGuard), size_(size) {
    if (size > 0) std::memset(data(), '?', size);
    std::memcpy(data(), initial, std::min(size, std::strlen(initial) + 1));
  }
  char* data() { return bytes_.data() + 8; }
  // Takes all `size_` bytes, zeros and leftover filler included, so a comparison also covers what
  // follows the terminator.
  std::string Contents() const { return std::string(bytes_.data() + 8, size_); }
  bool GuardsIntact() const {
    for (size_t i = 0; i < 8; ++i)
      if (bytes_[i] != kGuard || bytes_[8 + size_ + i] != kGuard) return false;
    return true;
  }

 private:
  std::vector<char> bytes_;
  size_t size_;
};

// The explicit size keeps embedded zeros, which a string built from the bare pointer would stop
// at. It must not exceed the literal's length plus its own terminator.
std::string Bytes(const char* text, size_t size) { return std::string(text, size); }

TEST(StrCopy, CopiesWithinTheSizeAndZeroesTheRest) {
  struct Case {
    const char* source;
    int32_t size;
    std::string contents;  // all `size` bytes after the copy
  };
  // The size counts the terminator, so size 5 leaves room for four characters of "abcdefgh". With
  // size 8, "abc" is followed by five zeros.
  const std::vector<Case> cases = {
      {"abc", 1, Bytes("\0", 1)},
      {"abc", 2, Bytes("a\0", 2)},
      {"abc", 4, Bytes("abc\0", 4)},
      {"abc", 8, Bytes("abc\0\0\0\0\0", 8)},
      {"", 4, Bytes("\0\0\0\0", 4)},
      {"abcdefgh", 5, Bytes("abcd\0", 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.source << " / " << c.size);
    // Sixteen letters fill even the largest case completely, so every zero found afterwards was
    // written by the copy.
    Guarded buffer(static_cast<size_t>(c.size), "zzzzzzzzzzzzzzzz");
    EXPECT_EQ(StrCopy(buffer.data(), c.source, c.size), buffer.data());
    EXPECT_EQ(buffer.Contents(), c.contents);
    EXPECT_TRUE(buffer.GuardsIntact());
  }
}

TEST(StrCopy, NullDestinationOrNoRoomDoesNothing) {
  EXPECT_EQ(StrCopy(nullptr, "abc", 10), nullptr);
  for (int32_t size : {0, -1, INT32_MIN}) {
    // The real buffer stays at 4 bytes because the sizes under test cannot be allocated: -1
    // converted to size_t would be enormous.
    Guarded buffer(4, "xyz");
    EXPECT_EQ(StrCopy(buffer.data(), "abc", size), buffer.data());
    EXPECT_EQ(buffer.Contents(), Bytes("xyz\0", 4));
  }
}

TEST(StrCopyN, TakesAtMostCountCharacters) {
  struct Case {
    int32_t size;
    int32_t count;
    std::string contents;
  };
  // Unlike StrCopy, the bytes past min(size, count + 1) keep their filler. The INT32_MAX row
  // covers a count whose successor does not fit in 32 bits; the size alone must then bound the
  // copy.
  const std::vector<Case> cases = {
      {10, 3, Bytes("abc\0??????", 10)},  // min(size, count + 1) = 4 bytes written
      {2, 3, Bytes("a\0", 2)},
      {4, 0, Bytes("\0???", 4)},  // only count + 1 = 1 byte is written
      {7, 6, Bytes("abcdef\0", 7)},
      {7, INT32_MAX, Bytes("abcdef\0", 7)},
      {5, 10, Bytes("abcd\0", 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " / " << c.count);
    Guarded buffer(static_cast<size_t>(c.size));
    // The constructor left a zero here. Without putting the filler back, the row with count 0
    // would pass even if StrCopyN wrote nothing.
    buffer.data()[0] = '?';
    EXPECT_EQ(StrCopyN(buffer.data(), "abcdef", c.size, c.count), buffer.data());
    EXPECT_EQ(buffer.Contents(), c.contents);
    EXPECT_TRUE(buffer.GuardsIntact());
  }
}

TEST(StrCat, AppendsWithinTheSize) {
  struct Case {
    const char* start;
    const char* source;
    int32_t size;
    std::string contents;
  };
  // The size is that of the whole destination, not the room left: "abc" in 6 bytes leaves 6 - 1 -
  // 3 = 2 characters, giving "abcde". Filler after the result must turn to zero, as the first row
  // and the one with the empty source show.
  const std::vector<Case> cases = {
      {"abc", "de", 8, Bytes("abcde\0\0\0", 8)},
      {"abc", "defgh", 6, Bytes("abcde\0", 6)},
      {"abc", "de", 4, Bytes("abc\0", 4)},  // already holds size - 1 characters
      {"", "de", 3, Bytes("de\0", 3)},
      {"abc", "", 5, Bytes("abc\0\0", 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " + " << c.source << " / " << c.size);
    Guarded buffer(static_cast<size_t>(c.size), c.start);
    EXPECT_EQ(StrCat(buffer.data(), c.source, c.size), buffer.data());
    EXPECT_EQ(buffer.Contents(), c.contents);
    EXPECT_TRUE(buffer.GuardsIntact());
  }
  EXPECT_EQ(StrCat(nullptr, "x", 4), nullptr);
  // With size 0 nothing may change, and the '?' after the terminator shows that not even the
  // padding was written.
  Guarded buffer(4, "ab");
  StrCat(buffer.data(), "x", 0);
  EXPECT_EQ(buffer.Contents(), Bytes("ab\0?", 4));
  // A destination without a terminator within its size counts as full.
  Guarded full(4, "");
  std::memset(full.data(), 'q', 4);
  StrCat(full.data(), "x", 4);
  EXPECT_EQ(full.Contents(), "qqqq");
  EXPECT_TRUE(full.GuardsIntact());
}

TEST(MemCopy, CopiesAndReturnsTheDestination) {
  for (int32_t count : {1, 143, 144, 1000, 4099}) {
    SCOPED_TRACE(count);
    std::vector<uint8_t> source(static_cast<size_t>(count));
    // The pattern repeats only after 256 bytes and neighbours always differ, so a copy shifted by
    // a few bytes would not compare equal.
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 7 + 3);
    // One byte more than is copied, to catch a write past the count.
    std::vector<uint8_t> destination(source.size() + 1, 0xEE);
    EXPECT_EQ(MemCopy(destination.data(), source.data(), count), destination.data());
    EXPECT_EQ(std::memcmp(destination.data(), source.data(), source.size()), 0);
    EXPECT_EQ(destination.back(), 0xEE);
    // The exported copy is the same checked copy.
    std::vector<uint8_t> exported(source.size(), 0);
    EXPECT_EQ(PX_MemCopy(exported.data(), source.data(), count), exported.data());
    EXPECT_EQ(exported, source);
  }
  char a = 'a';
  const char b = 'b';
  // A zero count is allowed as long as both pointers are valid: the destination comes back and
  // nothing is copied.
  EXPECT_EQ(MemCopy(&a, &b, 0), &a);
  EXPECT_EQ(a, 'a');
}

TEST(ToolsDeathTest, NullPointersAreProgramBugs) {
  char buffer[8] = "x";
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas below cannot capture; the shared buffer reaches
    // them as the argument.
    void (*call)(char*);
    const char* anchor;  // the check's line, or the function it stands first in
  };
  // Some rows fix the order of the checks. A null source is refused even where a null destination
  // or size 0 alone would just return, and MemCopy looks at its pointers before its count, so two
  // nulls with count -1 are reported as the pointer fault.
  const std::vector<Case> cases = {
      {"StrCopy null source", [](char* b) { StrCopy(b, nullptr, 8); }, "char* StrCopy(char*"},
      {"StrCopy both null", [](char*) { StrCopy(nullptr, nullptr, 8); }, "char* StrCopy(char*"},
      {"StrCopyN null source", [](char* b) { StrCopyN(b, nullptr, 8, 2); },
       "source == nullptr || count < 0"},
      {"StrCopyN negative count", [](char* b) { StrCopyN(b, "abc", 8, -1); },
       "source == nullptr || count < 0"},
      {"StrCat null source", [](char* b) { StrCat(b, nullptr, 8); }, "char* StrCat(char*"},
      {"StrCat both null", [](char*) { StrCat(nullptr, nullptr, 0); }, "char* StrCat(char*"},
      {"MemCopy null destination", [](char* b) { MemCopy(nullptr, b, 4); },
       "destination == nullptr || source == nullptr"},
      {"MemCopy null source, count 0", [](char* b) { MemCopy(b, nullptr, 0); },
       "destination == nullptr || source == nullptr"},
      {"MemCopy both null, count -1", [](char*) { MemCopy(nullptr, nullptr, -1); },
       "destination == nullptr || source == nullptr"},
      {"GetFileInfo null path", [](char*) { GetFileInfo(nullptr, nullptr, nullptr, nullptr); },
       "path == nullptr"},
      {"PX_MemCopy null source", [](char* b) { PX_MemCopy(b, nullptr, 1); },
       "destination == nullptr || source == nullptr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectProgramBugAt(kSource, c.anchor, [&] { c.call(buffer); });
  }
}

TEST(ToolsDeathTest, NegativeMemCopyCountNamesTheAddressesInFull) {
  // Whole pointer values in upper-case hexadecimal, as wide as they are.
  void* destination = reinterpret_cast<void*>(static_cast<uintptr_t>(sizeof(void*) == 8 ? 0x7FFFA0B1C2D0ull : 0xA0B1C2D0u));
  const void* source = reinterpret_cast<const void*>(static_cast<uintptr_t>(0xABCu));
  const std::string destination_hex = sizeof(void*) == 8 ? "7FFFA0B1C2D0" : "A0B1C2D0";
  // The line number is taken from the source text, so moving the function does not break the test,
  // but renaming it does.
  const int line = SourceLineAfter(kSource, "void RefuseMemCopyCount(", "runtime_error(");
  ASSERT_GT(line, 0);
  struct Case {
    int32_t count;
    const char* shown;
  };
  for (const Case& c : {Case{-1, "-1"}, Case{INT32_MIN, "-2147483648"}}) {
    SCOPED_TRACE(c.count);
    for (bool exported : {false, true}) {
      // A new directory for each call keeps the log of one exit apart from the next.
      TempDir dir;
      ScopedChdir in(dir.path());
      // Taken before the call, so it is a lower bound for the time stamped on the log line.
      const std::time_t from = StampClockNow();
      if (exported)
        PX_EXPECT_EXIT_1(PX_MemCopy(destination, source, c.count));
      else
        PX_EXPECT_EXIT_1(MemCopy(destination, source, c.count));
      EXPECT_TRUE(LogHolds(dir.path(),
                           {Stamped("runtime_error: File: " + std::string(kSource) + ", Line: " +
                                    std::to_string(line) + ", Msg: \"MemCopy( " + destination_hex +
                                    "H, ABCH, " + c.shown + " )\"")},
                           from));
    }
  }
}

TEST(ToolsDeathTest, CallerLocationLineThenTheStampedLine) {
  // Static, so that the captureless lambdas below can name it.
  static char text[4] = "abc";
  // The address is known only at run time. It is formatted as upper-case hexadecimal without a
  // prefix; the expected line adds the "0x" itself.
  const std::string text_hex = [] {
    char hex[32];
    std::snprintf(hex, sizeof hex, "%" PRIXPTR, reinterpret_cast<uintptr_t>(text));
    return std::string(hex);
  }();
  struct Case {
    const char* what;
    void (*call)();
    std::string caller_line;
    const char* anchor;
  };
  // A zero count is refused even with a valid pointer. The count is unsigned but logged as a
  // signed 32-bit number, which is why 0x80000000 appears as -2147483648.
  const std::vector<Case> cases = {
      {"StrLen", [] { StrLen(nullptr, "src/codec_service/Caller.cpp", 71); },
       "StrLen( NULL ): File: src/codec_service/Caller.cpp, Line: 71", "uint32_t StrLen("},
      {"ZeroMem null", [] { ZeroMem(nullptr, 16, "src/A.cpp", 5); },
       "ZeroMem( 0x0, 16 ): File: src/A.cpp, Line: 5", "void* ZeroMem("},
      {"ZeroMem count 0", [] { ZeroMem(text, 0, "src/B.cpp", 6); },
       "ZeroMem( 0x" + text_hex + ", 0 ): File: src/B.cpp, Line: 6", "void* ZeroMem("},
      {"ZeroMem null, large count", [] { ZeroMem(nullptr, 0x80000000u, "src/C.cpp", 7); },
       "ZeroMem( 0x0, -2147483648 ): File: src/C.cpp, Line: 7", "void* ZeroMem("},
      {"ZeroStr", [] { ZeroStr(nullptr, "src/D.cpp", -2); },
       "ZeroStr( 0x0 ): File: src/D.cpp, Line: -2", "char* ZeroStr("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The untimed line names the caller; the stamped one the helper's own check.
    ExpectProgramBugAt(kSource, c.anchor, c.call, {Untimed(c.caller_line)});
  }
}

TEST(StrLen, CountsTheCharacters) {
  EXPECT_EQ(StrLen("", __FILE__, __LINE__), 0u);
  EXPECT_EQ(StrLen("abcdef", __FILE__, __LINE__), 6u);
  EXPECT_EQ(StrLen(std::string(5000, 'x').c_str(), __FILE__, __LINE__), 5000u);
}

TEST(ZeroMem, ZeroesExactlyTheCount) {
  for (uint32_t count : {1u, 7u, 64u, 1000u}) {
    // One spare byte on each side of the area catches a write before it or after it. Starting at
    // offset 1 also makes the zeroed address odd.
    std::vector<uint8_t> area(count + 2, 0xAB);
    EXPECT_EQ(ZeroMem(area.data() + 1, count, __FILE__, __LINE__), area.data() + 1);
    EXPECT_EQ(area.front(), 0xAB);
    EXPECT_EQ(area.back(), 0xAB);
    for (uint32_t i = 1; i <= count; ++i) ASSERT_EQ(area[i], 0) << i;
  }
}

TEST(ZeroStr, WritesOnlyTheFirstByte) {
  char text[6] = "hello";
  EXPECT_EQ(ZeroStr(text, __FILE__, __LINE__), text);
  // The old text stays behind the new terminator: this empties a string and does not wipe its
  // buffer.
  EXPECT_EQ(std::string(text, 6), Bytes("\0ello\0", 6));
  EXPECT_EQ(std::string(EmptyString), "");
}

TEST(PixelBytes, FollowsTheTableForEveryCode) {
  // Bytes for 5, -5, 7 and 8 pixels, codes -1 to 23.
  struct Row {
    int32_t code;
    int32_t five, minus_five, seven, eight;
  };
  // Fractions are cut toward zero for both signs. At one and a half bytes a pixel, 5 gives 7.5 and
  // so 7, and -5 gives -7, not -8; at a quarter byte, 7 gives 1 and -5 gives -1. Codes without a
  // size give 0, including those outside the table.
  const std::vector<Row> rows = {
      {-1, 0, 0, 0, 0},   {0, 10, -10, 14, 16}, {1, 15, -15, 21, 24}, {2, 10, -10, 14, 16},
      {3, 7, -7, 10, 12}, {4, 7, -7, 10, 12},   {5, 0, 0, 0, 0},      {6, 0, 0, 0, 0},
      {7, 5, -5, 7, 8},   {8, 10, -10, 14, 16}, {9, 1, -1, 1, 2},     {10, 0, 0, 0, 0},
      {11, 0, 0, 0, 0},   {12, 0, 0, 0, 0},     {13, 0, 0, 0, 0},     {14, 0, 0, 0, 0},
      {15, 0, 0, 0, 0},   {16, 0, 0, 0, 0},     {17, 0, 0, 0, 0},     {18, 0, 0, 0, 0},
      {19, 0, 0, 0, 0},   {20, 15, -15, 21, 24}, {21, 20, -20, 28, 32}, {22, 10, -10, 14, 16},
      {23, 0, 0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    EXPECT_EQ(PixelBytes(5, row.code), row.five);
    EXPECT_EQ(PixelBytes(-5, row.code), row.minus_five);
    EXPECT_EQ(PixelBytes(7, row.code), row.seven);
    EXPECT_EQ(PixelBytes(8, row.code), row.eight);
    EXPECT_EQ(PixelBytes(0, row.code), 0);
  }
  for (int32_t code : {INT32_MIN, 100, INT32_MAX}) EXPECT_EQ(PixelBytes(5, code), 0);
}

TEST(PixelBytes, CountsBeyond32BitsAreHeldAtTheEnds) {
  // Three bytes a pixel would be 6442450941, so the result stops at INT32_MAX instead of wrapping;
  // the next line does the same at the negative end.
  EXPECT_EQ(PixelBytes(INT32_MAX, 1), INT32_MAX);
  EXPECT_EQ(PixelBytes(INT32_MIN, 21), INT32_MIN);
  // The result fits although 1000000000 * 3, before halving, does not fit in 32 bits, so the
  // product needs a wider type.
  EXPECT_EQ(PixelBytes(1000000000, 4), 1500000000);
  EXPECT_EQ(PixelBytes(INT32_MAX, 7), INT32_MAX);
  EXPECT_EQ(PixelBytes(INT32_MAX, 9), INT32_MAX / 4);
}

TEST(AppendPath, JoinsDirectoryAndFileName) {
  struct Case {
    const char* directory;
    const char* file;
    int32_t size;
    const char* result;
  };
  // A backslash is put between the parts even when the directory uses forward slashes, unless the
  // directory already ends in either kind or one part is empty. With size 7 there is room for six
  // characters, so "abc" and "defgh" give "abc\de"; with size 4 the directory already fills the
  // buffer and not even the separator fits.
  const std::vector<Case> cases = {
      {"C:\\logs", "ExceptionLog.txt", 272, "C:\\logs\\ExceptionLog.txt"},
      {"/var/log", "EventLog.txt", 272, "/var/log\\EventLog.txt"},
      {"/var/log/", "EventLog.txt", 272, "/var/log/EventLog.txt"},
      {"C:\\logs\\", "EventLog.txt", 272, "C:\\logs\\EventLog.txt"},
      {"", "EventLog.txt", 272, "EventLog.txt"},
      {"C:\\logs", "", 272, "C:\\logs"},
      {"", "", 272, ""},
      // Every step keeps to the size.
      {"abc", "defgh", 7, "abc\\de"},
      {"abc", "defgh", 4, "abc"},
      {"", "defgh", 3, "de"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.directory << " + " << c.file << " / " << c.size);
    // The directory goes in first because AppendPath extends the buffer in place.
    Guarded buffer(static_cast<size_t>(c.size), c.directory);
    EXPECT_EQ(AppendPath(buffer.data(), c.file, c.size), buffer.data());
    EXPECT_STREQ(buffer.data(), c.result);
    EXPECT_TRUE(buffer.GuardsIntact());
  }
}

TEST(FileInfo, SizeOfMissingEmptyAndFilledFiles) {
  TempDir dir;
  WriteFileBytes(dir.File("empty"), {});
  WriteFileBytes(dir.File("filled"), std::vector<uint8_t>(1234, 7));
  std::filesystem::create_directory(dir.File("folder"));
  EXPECT_EQ(FileSize(dir.File("missing").c_str()), -1);
  // A path that goes through a regular file counts as missing too. The -1 keeps both cases apart
  // from an empty file, whose size is 0.
  EXPECT_EQ(FileSize(dir.File("empty/below").c_str()), -1);
  EXPECT_EQ(FileSize(dir.File("empty").c_str()), 0);
  EXPECT_EQ(FileSize(dir.File("filled").c_str()), 1234);
}

TEST(FileInfo, ReportsSizeCreationTimeAndModeOrLeavesThemAlone) {
  TempDir dir;
  // The clock is read on both sides of the write, since the second in which the file is created
  // can fall anywhere between the two readings.
  const std::time_t before = std::time(nullptr);
  WriteFileBytes(dir.File("file"), std::vector<uint8_t>(10, 1));
  const std::time_t after = std::time(nullptr);
  int32_t size = -5;
  DateTime created(false);
  uint32_t mode = 0;
  ASSERT_TRUE(GetFileInfo(dir.File("file").c_str(), &size, &created, &mode));
  EXPECT_EQ(size, 10);
  EXPECT_TRUE(S_ISREG(mode));
  // The mode has to fit in the lower 16 bits.
  EXPECT_EQ(mode & 0xFFFF0000u, 0u);
  EXPECT_EQ(created.millisecond, 0);
  bool in_window = false;
  // Tries each second of the window and accepts a match with any. The comparison covers the whole
  // object, so every field has to agree, not just the date.
  for (std::time_t t = before; t <= after; ++t) {
    DateTime expected(false);
    expected.SetTime(static_cast<int32_t>(t));
    in_window = in_window || std::memcmp(&expected, &created, sizeof expected) == 0;
  }
  EXPECT_TRUE(in_window);

  // Each output may be null on its own, and a directory is reported as readily as a file.
  EXPECT_TRUE(GetFileInfo(dir.path().c_str(), nullptr, nullptr, &mode));
  EXPECT_TRUE(S_ISDIR(mode));
  EXPECT_TRUE(GetFileInfo(dir.File("file").c_str(), nullptr, nullptr, nullptr));

  // Recognisable values go in first, so that the checks after the failed call can tell an
  // untouched output from one that was reset to zero.
  size = -5;
  mode = 77;
  created.year = 55;
  EXPECT_FALSE(GetFileInfo(dir.File("missing").c_str(), &size, &created, &mode));
  EXPECT_EQ(size, -5);
  EXPECT_EQ(mode, 77u);
  EXPECT_EQ(created.year, 55);
}

}  // namespace
