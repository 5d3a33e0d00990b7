// The error exits and the one writer of log lines: line forms, bounds, CR LF,
// the current directory of the moment, and the process ending with code 1.
#include "Library/Exception.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Library/DateTime.h"
#include "Library/Tools.h"
#include "support/ErrorExitCheck.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace {

// Checks what reaches the log file, byte by byte. AppendLine opens a given path and adds one line,
// with or without a stamp and a newline; program_bug, runtime_error and LogException put their
// reports in ExceptionLog.txt in the current directory. Most tests therefore work in a temporary
// directory and read the file afterwards. Calls that end the process run in a child, which leaves
// the test alive to inspect the log. Times taken before the call bound the stamps that are
// accepted.
TEST(AppendLine, WritesEachOfTheFourFormsWithCrLf) {
  struct Case {
    bool stamp;
    bool newline;
    const char* ending;
  };
  for (const Case& c : {Case{true, true, "\r\n"}, Case{true, false, ""}, Case{false, true, "\r\n"},
                        Case{false, false, ""}}) {
    SCOPED_TRACE(testing::Message() << "stamp " << c.stamp << ", newline " << c.newline);
    TempDir dir;
    const std::string path = dir.File("log.txt");
    const std::time_t from = StampClockNow();
    ASSERT_TRUE(AppendLine(path.c_str(), "some text", c.stamp, c.newline));
    const std::time_t to = StampClockNow();
    const std::string text = ReadFileText(path);
    std::string expected_tail = std::string("some text") + c.ending;
    if (c.stamp) {
      // The stamp part is 22 characters: an opening bracket, 19 of date and time, a closing
      // bracket and a space.
      ASSERT_EQ(text.size(), 22 + expected_tail.size()) << text;
      const std::string stamp = text.substr(1, 19);
      // The second may change during the call, so the stamp may show the time from before or after
      // it.
      EXPECT_TRUE(stamp == StampOf(from) || stamp == StampOf(to)) << stamp;
      EXPECT_EQ(text.substr(0, 1) + text.substr(20, 2), "<> ");
      EXPECT_EQ(text.substr(22), expected_tail);
    } else {
      EXPECT_EQ(text, expected_tail);
    }
  }
}

TEST(AppendLine, AppendsToWhatIsThereAndCreatesAMissingFile) {
  TempDir dir;
  const std::string path = dir.File("log.txt");
  ASSERT_TRUE(AppendLine(path.c_str(), "one", false, true));
  ASSERT_TRUE(AppendLine(path.c_str(), "two", false, false));
  ASSERT_TRUE(AppendLine(path.c_str(), "three", false, true));
  // "two" was written without a newline, so "three" continues on the same line.
  EXPECT_EQ(ReadFileText(path), "one\r\ntwothree\r\n");
}

TEST(AppendLine, StoresEveryNewlineOfTheTextAsCrLf) {
  TempDir dir;
  const std::string path = dir.File("log.txt");
  ASSERT_TRUE(AppendLine(path.c_str(), "first\nsecond\n", false, true));
  // The text's own final newline and the one that the call adds are both kept, which leaves an
  // empty line at the end.
  EXPECT_EQ(ReadFileText(path), "first\r\nsecond\r\n\r\n");
}

TEST(AppendLine, CutsTheLineTo1023CharactersNewlineIncluded) {
  struct Case {
    size_t text_length;
    bool stamp;
    std::string expected_tail;  // after the stamp, when there is one
  };
  const std::string long_text(1100, 'x');
  // The limit applies before newlines become CR LF, so a newline counts as one character: this
  // case stores 1,024 bytes. With a stamp, 22 + 1001 already makes 1,023 and leaves no room for
  // the newline.
  const std::vector<Case> cases = {
      {1022, false, std::string(1022, 'x') + "\r\n"},  // 1,023 with its newline: fits
      {1023, false, std::string(1023, 'x')},           // the newline is cut
      {1100, false, std::string(1023, 'x')},
      {1000, true, std::string(1000, 'x') + "\r\n"},   // 22 + 1000 + 1 = 1,023
      {1001, true, std::string(1001, 'x')},
      {1100, true, std::string(1023 - 22, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "length " << c.text_length << ", stamp " << c.stamp);
    TempDir dir;
    const std::string path = dir.File("log.txt");
    ASSERT_TRUE(AppendLine(path.c_str(), long_text.substr(0, c.text_length).c_str(), c.stamp, true));
    const std::string text = ReadFileText(path);
    EXPECT_EQ(c.stamp ? text.substr(22) : text, c.expected_tail);
  }
}

TEST(AppendLine, FailsWhenTheFileCannotBeOpened) {
  TempDir dir;
  WriteFileBytes(dir.File("plain"), {'a'});
  std::filesystem::create_directory(dir.File("folder"));
  // A file where a directory should be, a missing directory, a directory
  // where the file should be: each refuses an open, also for root.
  for (const std::string& path :
       {dir.File("plain/log.txt"), dir.File("missing/log.txt"), dir.File("folder")}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(AppendLine(path.c_str(), "text", true, true));
  }
  // A refused open must leave the surroundings alone: the plain file keeps its contents and the
  // missing directory is not created.
  EXPECT_EQ(ReadFileText(dir.File("plain")), "a");
  EXPECT_FALSE(FileExists(dir.File("missing")));
}

TEST(AppendLine, LinesOfThreadsAppendingAtOnceStayWhole) {
  TempDir dir;
  const std::string path = dir.File("log.txt");
  constexpr int kThreads = 8;
  constexpr int kLines = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&path, t] {
      for (int i = 0; i < kLines; ++i) {
        // Long lines of one letter per thread make a torn write visible.
        const std::string text = std::to_string(t * kLines + i) + ":" +
                                 std::string(600, static_cast<char>('a' + t));
        // The result is not looked at here; a lost line shows up later as a number missing from
        // the set.
        AppendLine(path.c_str(), text.c_str(), true, true);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  const std::string text = ReadFileText(path);
  std::set<std::string> seen;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    // Each line must end in CR LF, the last one included, or the search runs off the end and the
    // test stops.
    ASSERT_NE(end, std::string::npos);
    const std::string line = text.substr(at, end - at);
    at = end + 2;
    // Guarantees that something follows the stamp before substr(22) takes the body.
    ASSERT_GT(line.size(), 22u);
    const std::string body = line.substr(22);
    const size_t colon = body.find(':');
    ASSERT_NE(colon, std::string::npos) << body;
    const int number = std::stoi(body.substr(0, colon));
    ASSERT_EQ(body.substr(colon + 1), std::string(600, static_cast<char>('a' + number / kLines)));
    seen.insert(body.substr(0, colon));
  }
  // All 1,600 different numbers must be there, so no thread's append overwrote another's.
  EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kLines));
}

TEST(AppendLine, StampFollowsTheDateOrder) {
  for (int32_t order : {0, 1, 2}) {
    SCOPED_TRACE(order);
    ScopedDateOrder scoped(order);
    TempDir dir;
    const std::time_t from = StampClockNow();
    // LogHolds is given only the directory, so the line has to go into the log file that the error
    // exits use.
    ASSERT_TRUE(AppendLine(dir.File("ExceptionLog.txt").c_str(), "ordered", true, true));
    EXPECT_TRUE(LogHolds(dir.path(), {Stamped("ordered")}, from));
  }
}

TEST(AppendLine, StampBeforeTheOrderIsKnownShowsYearMonthDay) {
  ScopedDateOrder scoped(0);
  TempDir dir;
  const std::string path = dir.File("log.txt");
  ASSERT_TRUE(AppendLine(path.c_str(), "t", true, false));
  const std::string text = ReadFileText(path);
  std::tm local{};
  const std::time_t now = StampClockNow();
  localtime_r(&now, &local);
  // The year, four digits, comes first.
  EXPECT_EQ(text.substr(1, 5), std::to_string(local.tm_year + 1900) + "/");
}

TEST(ErrorExitsDeathTest, ProgramBugWritesItsLineAndEndsWithCode1) {
  TempDir dir;
  // The exits name their log without a directory, so this change decides where the line lands.
  ScopedChdir in(dir.path());
  const std::time_t from = StampClockNow();
  PX_EXPECT_EXIT_1(program_bug("src/codec_service/Caller.cpp", 42));
  EXPECT_TRUE(LogHolds(dir.path(), {Stamped("program_bug: File: src/codec_service/Caller.cpp, Line: 42")},
                       from));
}

TEST(ErrorExitsDeathTest, FatalRuntimeErrorWritesItsLineAndEndsWithCode1) {
  struct Case {
    const char* message;
    const char* text;
  };
  // An empty message drops the whole Msg part, and quotes inside a message are stored as they are,
  // without escapes.
  for (const Case& c : {Case{"", "runtime_error: File: a.cpp, Line: 7"},
                        Case{"no \"luck\"", "runtime_error: File: a.cpp, Line: 7, Msg: \"no \"luck\"\""}}) {
    SCOPED_TRACE(c.text);
    TempDir dir;
    ScopedChdir in(dir.path());
    const std::time_t from = StampClockNow();
    PX_EXPECT_EXIT_1(runtime_error("a.cpp", 7, c.message, true));
    EXPECT_TRUE(LogHolds(dir.path(), {Stamped(c.text)}, from));
  }
}

TEST(ErrorExitsDeathTest, EmptyStringMessageGivesTheShortForm) {
  TempDir dir;
  ScopedChdir in(dir.path());
  const std::time_t from = StampClockNow();
  PX_EXPECT_EXIT_1(runtime_error("b.cpp", -3, EmptyString, true));
  EXPECT_TRUE(LogHolds(dir.path(), {Stamped("runtime_error: File: b.cpp, Line: -3")}, from));
}

TEST(ErrorExits, RuntimeErrorThatIsNotFatalWritesItsLineAndReturns) {
  TempDir dir;
  ScopedChdir in(dir.path());
  const std::time_t from = StampClockNow();
  // The last argument, false, makes the call return, so the second report can follow the first in
  // the same file.
  runtime_error("c.cpp", 11, "picture format", false);
  runtime_error("c.cpp", 12, "", false);
  EXPECT_TRUE(LogHolds(dir.path(),
                       {Stamped("runtime_error: File: c.cpp, Line: 11, Msg: \"picture format\""),
                        Stamped("runtime_error: File: c.cpp, Line: 12")},
                       from));
}

TEST(ErrorExits, ReportTextsAreCutToTheirBuffers) {
  TempDir dir;
  ScopedChdir in(dir.path());
  const std::string file(400, 'f');
  const std::string message(600, 'm');
  const std::time_t from = StampClockNow();
  runtime_error(file.c_str(), 1, message.c_str(), false);
  // This report has to come last: cut at 1,023 characters it loses its newline, and a further line
  // would run on from it.
  LogException("%s", std::string(1100, 'e').c_str());
  const std::string full = "runtime_error: File: " + file + ", Line: 1, Msg: \"" + message + "\"";
  // The report text is cut to 499 characters before it is logged: 438 go to the words and the file
  // name, which leaves 61 of the message. With its stamp the line stays far below 1,023, so it
  // keeps its CR LF.
  EXPECT_TRUE(LogHolds(dir.path(), {Stamped(full.substr(0, 499)), UntimedCut(std::string(1023, 'e'))},
                       from));
}

TEST(ErrorExitsDeathTest, ProgramBugTextIsCutTo299Characters) {
  TempDir dir;
  ScopedChdir in(dir.path());
  const std::string file(400, 'f');
  const std::time_t from = StampClockNow();
  PX_EXPECT_EXIT_1(program_bug(file.c_str(), 5));
  // The fixed words take 19 characters, so 280 of the file name remain and the line number is lost
  // altogether.
  EXPECT_TRUE(LogHolds(dir.path(), {Stamped(("program_bug: File: " + file).substr(0, 299))}, from));
}

TEST(ErrorExits, LogExceptionWritesAnUntimedFormattedLine) {
  TempDir dir;
  ScopedChdir in(dir.path());
  LogException("Wait failed: semaphore( 0x%X ): %s", 0xBEEFu, "LogFile");
  LogException("%d items", -4);
  EXPECT_EQ(ReadFileText(dir.File("ExceptionLog.txt")),
            "Wait failed: semaphore( 0xBEEF ): LogFile\r\n-4 items\r\n");
}

TEST(ErrorExitsDeathTest, LineGoesToTheCurrentDirectoryOfTheMoment) {
  TempDir first;
  TempDir second;
  ScopedChdir in(first.path());
  const std::time_t from = StampClockNow();
  runtime_error("d.cpp", 1, "", false);
  // The directory change happens in the child only, so the parent stays in the first directory. A
  // failed chdir aborts, which cannot be mistaken for an exit with code 1.
  PX_EXPECT_EXIT_1({
    if (chdir(second.path().c_str()) != 0) std::abort();
    program_bug("d.cpp", 2);
  });
  EXPECT_TRUE(LogHolds(first.path(), {Stamped("runtime_error: File: d.cpp, Line: 1")}, from));
  EXPECT_TRUE(LogHolds(second.path(), {Stamped("program_bug: File: d.cpp, Line: 2")}, from));
}

TEST(ErrorExitsDeathTest, ExitsWithCode1WhenTheLogCannotBeCreated) {
  // Both set-ups refuse the file also to root, whom permission bits do not stop.
  TempDir dir;
  const std::string log_is_folder = dir.File("log-is-folder");
  std::filesystem::create_directories(log_is_folder + "/ExceptionLog.txt");
  {
    ScopedChdir in(log_is_folder);
    // With a directory in the place of the log the report cannot be stored, yet the exit code must
    // stay 1.
    PX_EXPECT_EXIT_1(program_bug("e.cpp", 1));
    PX_EXPECT_EXIT_1(runtime_error("e.cpp", 2, "lost", true));
  }
  EXPECT_TRUE(std::filesystem::is_directory(log_is_folder + "/ExceptionLog.txt"));

  // A current directory that was removed: nothing can be created in it.
  const std::string removed = dir.File("removed");
  // The directory is made, entered and removed inside the child, so that the parent is not left
  // without a valid current directory.
  PX_EXPECT_EXIT_1({
    std::filesystem::create_directory(removed);
    if (chdir(removed.c_str()) != 0 || rmdir(removed.c_str()) != 0) std::abort();
    program_bug("e.cpp", 3);
  });
  EXPECT_FALSE(FileExists(removed));
}

TEST(ErrorExitsDeathTest, LineOverTheBoundIsStoredCutWithoutItsNewline) {
  TempDir dir;
  ScopedChdir in(dir.path());
  const std::time_t from = StampClockNow();
  // The explaining line is cut to 1,023 characters and so loses its CR LF:
  // the stamped line of the exit follows right after it.
  PX_EXPECT_EXIT_1({
    LogException("refused: %s", std::string(1100, 'v').c_str());
    program_bug("f.cpp", 8);
  });
  EXPECT_TRUE(LogHolds(dir.path(),
                       {UntimedCut("refused: " + std::string(1023 - 9, 'v')),
                        Stamped("program_bug: File: f.cpp, Line: 8")},
                       from));
}

}  // namespace
