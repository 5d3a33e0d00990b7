// Log objects: the place fixed at construction, stamped CR LF lines, and the
// trim: when it runs, what it keeps, and what it must never lose.
#include "Library/LogFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Library/Exception.h"
#include "support/ErrorExitCheck.h"
#include "support/ExceptionLog.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace {

// `count` lines of `length` bytes each, CR LF included, every one different.
std::string Lines(size_t count, size_t length) {
  std::string text;
  text.reserve(count * length);
  for (size_t i = 0; i < count; ++i) {
    std::string line = std::to_string(i) + " ";
    line.resize(length - 2, 'x');
    text += line + "\r\n";
  }
  return text;
}

// The shortest run of whole last lines of `text` that holds at least `kept` bytes.
std::string KeptLines(const std::string& text, size_t kept) {
  size_t start = text.size();
  while (start > 0 && text.size() - start < kept) {
    start = text.rfind('\n', start - 2);
    start = start == std::string::npos ? 0 : start + 1;
  }
  return text.substr(start);
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class LogFileTest : public ::testing::Test {
 protected:
  std::string LogPath() const { return dir_.File("ExceptionLog.txt"); }
  LogFile& Log() {
    if (log_ == nullptr) {
      ScopedChdir here(dir_.path());
      log_.reset(new LogFile("ExceptionLog.txt"));
    }
    return *log_;
  }

  TempDir dir_;
  std::unique_ptr<LogFile> log_;
};

TEST_F(LogFileTest, PathIsTheDirectoryOfConstructionAndStaysAfterAChange) {
  EXPECT_EQ(Log().path(), LogPath());
  TempDir elsewhere;
  ScopedChdir moved(elsewhere.path());
  const std::time_t from = StampClockNow();
  ASSERT_TRUE(Log().Printf("value %d and %s", 42, "text"));
  EXPECT_TRUE(LogHolds(dir_.path(), {Stamped("value 42 and text")}, from));
  EXPECT_FALSE(FileExists(elsewhere.File("ExceptionLog.txt")));
}

TEST_F(LogFileTest, EveryLineIsStampedAndEndsInCrLf) {
  const std::time_t from = StampClockNow();
  ASSERT_TRUE(Log().Printf("first"));
  ASSERT_TRUE(Log().Printf("%s", "a % sign"));
  ASSERT_TRUE(Log().Write(true, "third"));
  EXPECT_TRUE(LogHolds(dir_.path(), {Stamped("first"), Stamped("a % sign"), Stamped("third")}, from));
  EXPECT_EQ(Log().write_count(), 3u);
}

TEST_F(LogFileTest, PrintfCutsItsTextTo2047Characters) {
  const std::string long_text(3000, 'p');
  ASSERT_TRUE(Log().Printf("%s", long_text.c_str()));
  // AppendLine bounds the whole line once more, to 1,023 characters without
  // room for its newline.
  const std::string log = ReadFileText(LogPath());
  EXPECT_EQ(log.size(), 1023u);
  EXPECT_EQ(log.substr(22), std::string(1023 - 22, 'p'));
}

TEST_F(LogFileTest, FirstWriteTrimsOnlyALogLargerThanTheLimit) {
  struct Case {
    const char* name;
    std::string log;
    bool trimmed;
  };
  // 64-byte lines fill 729,088 bytes exactly, and a line ends exactly 524,288
  // bytes before the end; 100-byte lines straddle that mark.
  const std::string exact = Lines(11392, 64);
  const Case cases[] = {
      {"exactly the limit", exact, false},
      {"one byte more", "y" + exact, true},
      {"lines across the kept mark", Lines(7300, 100), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.File("ExceptionLog.txt");
    WriteText(path, c.log);
    ScopedChdir here(dir.path());
    LogFile log("ExceptionLog.txt");
    ASSERT_TRUE(log.Write(true, "appended"));
    const std::string kept = c.trimmed ? KeptLines(c.log, LogFile::kKeptSize) : c.log;
    EXPECT_TRUE(HoldsThenLine(path, kept, "appended"));
    if (c.trimmed) {
      EXPECT_GE(kept.size(), static_cast<size_t>(LogFile::kKeptSize));
      EXPECT_LT(kept.size(), static_cast<size_t>(LogFile::kKeptSize) + 100);
    }
    EXPECT_FALSE(FileExists(path + ".temp"));
  }
  EXPECT_EQ(KeptLines(exact, LogFile::kKeptSize).size(), static_cast<size_t>(LogFile::kKeptSize));
}

TEST_F(LogFileTest, SecondToHundredthWritesNeverTrimAndTheHundredAndFirstDoes) {
  ASSERT_TRUE(Log().Printf("first"));
  const std::string big = Lines(8000, 100);
  WriteText(LogPath(), big);
  std::string expected = big;
  for (int write = 2; write <= 100; ++write) {
    ASSERT_TRUE(Log().Printf("write %d", write));
    expected += ReadFileText(LogPath()).substr(expected.size());
  }
  ASSERT_EQ(ReadFileText(LogPath()), expected);
  ASSERT_TRUE(Log().Printf("write 101"));
  EXPECT_TRUE(HoldsThenLine(LogPath(), KeptLines(expected, LogFile::kKeptSize), "write 101"));
}

TEST_F(LogFileTest, MissingLogIsNotTrimmedAndTheWriteCreatesIt) {
  EXPECT_FALSE(Log().Trim(LogFile::kTrimLimit, LogFile::kKeptSize));
  EXPECT_FALSE(FileExists(LogPath()));
  EXPECT_FALSE(FileExists(LogPath() + ".temp"));
  const std::time_t from = StampClockNow();
  ASSERT_TRUE(Log().Printf("created"));
  EXPECT_TRUE(LogHolds(dir_.path(), {Stamped("created")}, from));
}

TEST_F(LogFileTest, TemporaryFileLeftOverIsEmptiedAndUsedAgain) {
  WriteText(LogPath() + ".temp", std::string(900000, 'j'));
  const std::string big = Lines(8000, 100);
  WriteText(LogPath(), big);
  ASSERT_TRUE(Log().Trim(LogFile::kTrimLimit, LogFile::kKeptSize));
  EXPECT_EQ(ReadFileText(LogPath()), KeptLines(big, LogFile::kKeptSize));
  EXPECT_FALSE(FileExists(LogPath() + ".temp"));
}

TEST_F(LogFileTest, PathWithoutRoomForTheSuffixStillTrimsThroughItsOwnTemporaryFile) {
  // A directory whose log path takes all 271 characters: "<path>.temp" cut
  // to that size would be the log itself.
  const size_t name_length = std::string("/ExceptionLog.txt").size();
  std::string long_dir = dir_.path();
  while (long_dir.size() + name_length < 271) {
    const size_t room = 271 - name_length - long_dir.size() - 1;
    long_dir += "/" + std::string(room > 200 ? 200 : room, 'd');
    std::filesystem::create_directory(long_dir);
  }
  ASSERT_EQ(long_dir.size() + name_length, 271u);
  ScopedChdir here(long_dir);
  LogFile log("ExceptionLog.txt");
  const std::string path = long_dir + "/ExceptionLog.txt";
  ASSERT_EQ(std::string(log.path()), path);
  const std::string big = Lines(8000, 100);
  WriteText(path, big);
  ASSERT_TRUE(log.Write(true, "after the trim"));
  EXPECT_TRUE(HoldsThenLine(path, KeptLines(big, LogFile::kKeptSize), "after the trim"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(long_dir),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(LogFileTest, PathThatDoesNotFitWholeIsTheBareFileName) {
  // "<directory>/ExceptionLog.txt" fits in 271 characters up to a directory of
  // 254; beyond, a path cut to that size would name another file ("Exceptio")
  // or the directory itself, and the bare name writes to the directory of the
  // moment instead.
  const size_t name_length = std::string("/ExceptionLog.txt").size();
  for (size_t length = 250; length <= 272; ++length) {
    SCOPED_TRACE("a directory of " + std::to_string(length) + " characters");
    ASSERT_LT(dir_.path().size() + 1, length);
    const std::string dir = dir_.path() + "/" + std::string(length - dir_.path().size() - 1, 'd');
    ASSERT_TRUE(std::filesystem::create_directory(dir));
    ScopedChdir here(dir);
    LogFile log("ExceptionLog.txt");
    EXPECT_EQ(std::string(log.path()),
              length + name_length <= 271 ? dir + "/ExceptionLog.txt" : "ExceptionLog.txt");
    const std::time_t from = StampClockNow();
    EXPECT_TRUE(log.Write(true, "not lost"));
    EXPECT_TRUE(LogHolds(dir, {Stamped("not lost")}, from));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                            std::filesystem::directory_iterator()),
              1);
  }
}

TEST_F(LogFileTest, DirectAppendsRacingTrimsAreAllKept) {
  // A kept size beyond any file keeps every line, so each trim rewrites the
  // whole log: an append that went to the old file would be missing.
  ASSERT_TRUE(AppendLine(LogPath().c_str(), "start", false, true));
  constexpr int kAppends = 2000;
  bool done = false;
  std::thread appender([&] {
    for (int i = 0; i < kAppends; ++i)
      AppendLine(LogPath().c_str(), ("direct " + std::to_string(i)).c_str(), false, true);
    __atomic_store_n(&done, true, __ATOMIC_RELEASE);
  });
  int trims = 0;
  while (!__atomic_load_n(&done, __ATOMIC_ACQUIRE)) {
    ASSERT_TRUE(Log().Trim(1, INT32_MAX));
    ++trims;
    // A log trims once in a hundred writes. Trims back to back, as fast as
    // the file can be rewritten, would leave the appender only the moments
    // between a release and the next hold, which a slow build may never hit.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  appender.join();
  std::string expected = "start\r\n";
  for (int i = 0; i < kAppends; ++i) expected += "direct " + std::to_string(i) + "\r\n";
  EXPECT_EQ(ReadFileText(LogPath()), expected) << "after " << trims << " trims";
  EXPECT_GT(trims, 1);
}

TEST_F(LogFileTest, TrimOfAnEmptyLogFailsAndLeavesIt) {
  WriteText(LogPath(), "");
  EXPECT_FALSE(Log().Trim(LogFile::kTrimLimit, LogFile::kKeptSize));
  EXPECT_TRUE(FileExists(LogPath()));
  EXPECT_FALSE(FileExists(LogPath() + ".temp"));
}

TEST_F(LogFileTest, LineThatCannotBeAppendedIsReportedFalse) {
  {
    ScopedChdir here(dir_.path());
    std::filesystem::create_directory(dir_.File("gone"));
    ScopedChdir inside(dir_.File("gone"));
    log_.reset(new LogFile("ExceptionLog.txt"));
  }
  std::filesystem::remove(dir_.File("gone"));
  EXPECT_FALSE(Log().Printf("lost"));
}

}  // namespace
