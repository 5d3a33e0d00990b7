/*
 * Checks the log that a process leaves when it ends on an error, and finds the source line numbers
 * which that log names. ExpectProgramBugAt ties the parts together: it looks up the expected line
 * in the source text, runs the call in a temporary directory, then hands the expected lines to
 * LogHolds. That compares the whole file in order and accepts any stamp inside a time window.
 * StampOf formats by the current DateOrder, so this must have the value that the writer of the log
 * used.
 */
#include "support/ErrorExitCheck.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "Library/DateTime.h"
#include "platform/Clock.h"
#include "support/Files.h"
#include "support/TempDir.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define PX_TEST_LEAK_CHECKER 1
#endif
#endif
#if !defined(PX_TEST_LEAK_CHECKER) && (defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_LEAK__))
#define PX_TEST_LEAK_CHECKER 1
#endif

namespace {
volatile int exiting_child = 0;
}  // namespace

#if defined(PX_TEST_LEAK_CHECKER)
// Asked by the leak checker at exit; only a child that was told it ends on
// purpose skips the check, every other process keeps it.
extern "C" __attribute__((visibility("default"))) int __lsan_is_turned_off() {
  return exiting_child;
}
#endif

// Nothing sets the flag back, so call this only in the process that is about to end; elsewhere it
// would switch off that process's leak check too.
void PrepareExitingChild() { exiting_child = 1; }

// time() may trail this clock by a tick, so a window closed with it could end a second before a
// fresh stamp.
std::time_t StampClockNow() { return static_cast<std::time_t>(ClockNow().seconds); }

std::string StampOf(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[64];
  // Each form gives 19 characters for a four-digit year, the width LogHolds cuts at.
  if (DateOrder == 1)
    std::strftime(text, sizeof text, "%d/%m/%Y %H:%M:%S", &local);
  else if (DateOrder == 2)
    std::strftime(text, sizeof text, "%m/%d/%Y %H:%M:%S", &local);
  else
    std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &local);
  return text;
}

::testing::AssertionResult LogHolds(const std::string& dir, const std::vector<LogLine>& lines,
                                    std::time_t from, std::time_t to) {
  const std::string path = dir + "/ExceptionLog.txt";
  if (!FileExists(path)) return ::testing::AssertionFailure() << path << " is missing";
  const std::string text = ReadFileText(path);
  // Every second of the window may be formatted for each stamped line, so the limit bounds that
  // work.
  if (to < from || to - from > 3600)
    return ::testing::AssertionFailure() << "the time window must be short";
  size_t at = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    size_t end;
    size_t next;
    if (lines[i].newline) {
      end = text.find("\r\n", at);
      if (end == std::string::npos)
        return ::testing::AssertionFailure() << "line " << i + 1 << " has no CR LF; the log is \""
                                             << text << "\"";
      next = end + 2;
    } else {
      // Without a line end the length comes from the expected text: 5 stamped characters take 27
      // bytes. The minimum keeps a short log in range, and surplus text is caught by the next line
      // or the final check.
      end = std::min(text.size(), at + lines[i].text.size() + (lines[i].stamped ? 22 : 0));
      next = end;
    }
    std::string line = text.substr(at, end - at);
    at = next;
    if (lines[i].stamped) {
      // "<" + 19 characters of stamp + "> "
      if (line.size() < 22 || line[0] != '<' || line[20] != '>' || line[21] != ' ')
        return ::testing::AssertionFailure() << "line " << i + 1 << " has no stamp: \"" << line << "\"";
      const std::string stamp = line.substr(1, 19);
      bool in_window = false;
      for (std::time_t t = from; t <= to && !in_window; ++t) in_window = StampOf(t) == stamp;
      if (!in_window)
        return ::testing::AssertionFailure() << "line " << i + 1 << ": stamp \"" << stamp
                                             << "\" is not between " << StampOf(from) << " and "
                                             << StampOf(to);
      line = line.substr(22);
    }
    if (line != lines[i].text)
      return ::testing::AssertionFailure() << "line " << i + 1 << " is \"" << line
                                           << "\", expected \"" << lines[i].text << "\"";
  }
  if (at != text.size())
    return ::testing::AssertionFailure() << "unexpected bytes after the lines: \"" << text.substr(at)
                                         << "\"";
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult LogHolds(const std::string& dir, const std::vector<LogLine>& lines,
                                    std::time_t from) {
  // The window closes at this call, so the log must already be written.
  return LogHolds(dir, lines, from, StampClockNow());
}

// Returns a line number counted from 1, or 0 if the snippet is on no line, on more than one, or
// the file can't be read.
int SourceLine(const std::string& file, const std::string& snippet) {
  std::ifstream source(std::string(PARVENIX_SOURCE_DIR) + "/" + file);
  std::string line;
  int number = 0;
  int found = 0;
  while (std::getline(source, line)) {
    ++number;
    if (line.find(snippet) != std::string::npos) {
      if (found != 0) return 0;
      found = number;
    }
  }
  return found;
}

int SourceLineAfter(const std::string& file, const std::string& anchor, const std::string& call) {
  const int start = SourceLine(file, anchor);
  if (start == 0) return 0;
  std::ifstream source(std::string(PARVENIX_SOURCE_DIR) + "/" + file);
  std::string line;
  for (int number = 1; std::getline(source, line); ++number)
    if (number >= start && line.find(call) != std::string::npos) return number;
  return 0;
}

std::string ProgramBugText(const std::string& file, const std::string& anchor) {
  std::ostringstream text;
  text << "program_bug: File: " << file << ", Line: " << SourceLineAfter(file, anchor, "program_bug(");
  return text.str();
}

void ExpectProgramBugAt(const std::string& file, const std::string& anchor,
                        const std::function<void()>& call, const std::vector<LogLine>& before) {
  const std::string bug = ProgramBugText(file, anchor);
  // Line numbers have no leading zero, so this text appears only when the lookup failed.
  ASSERT_EQ(bug.find("Line: 0"), std::string::npos) << anchor;
  TempDir dir;
  ScopedChdir in(dir.path());
  // Read before the call, so that a stamp written by it can't precede the window.
  const std::time_t from = StampClockNow();
  PX_EXPECT_EXIT_1(call());
  std::vector<LogLine> lines = before;
  lines.push_back(Stamped(bug));
  EXPECT_TRUE(LogHolds(dir.path(), lines, from));
}
