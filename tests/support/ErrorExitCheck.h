// Checks of the error exits: death tests that survive the leak checker, and
// the exact content of "ExceptionLog.txt", time stamps and CR LF included.
#ifndef PARVENIX_TESTS_SUPPORT_ERROR_EXIT_CHECK_H
#define PARVENIX_TESTS_SUPPORT_ERROR_EXIT_CHECK_H

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "Library/DateTime.h"

// Called first in a death-test child. The child ends through exit(1) on
// purpose, with the test's objects still on its stack; in sanitizer builds
// this keeps the leak checker from turning that exit code into its own.
void PrepareExitingChild();

// Runs `statement` in a child process and expects exit code 1.
#define PX_EXPECT_EXIT_1(statement)                                                  \
  EXPECT_EXIT(                                                                       \
      {                                                                              \
        PrepareExitingChild();                                                       \
        statement;                                                                   \
      },                                                                             \
      ::testing::ExitedWithCode(1), "")

// One expected line of the log: its text, whether it carries a stamp, and
// whether it ends in CR LF (a line cut at its bound has lost its newline, and
// the next line follows right after it).
struct LogLine {
  bool stamped;
  std::string text;
  bool newline;
};
inline LogLine Stamped(const std::string& text) { return LogLine{true, text, true}; }
inline LogLine Untimed(const std::string& text) { return LogLine{false, text, true}; }
inline LogLine UntimedCut(const std::string& text) { return LogLine{false, text, false}; }

// True when `dir`/ExceptionLog.txt holds exactly `lines`, each followed by
// CR LF unless it is cut, and every stamp is "<date time> " in the library's date order for a moment
// between `from` and `to` (seconds since 1970; at most an hour apart).
::testing::AssertionResult LogHolds(const std::string& dir, const std::vector<LogLine>& lines,
                                    std::time_t from, std::time_t to);

// The same with a window ending now, for a line written since `from`.
::testing::AssertionResult LogHolds(const std::string& dir, const std::vector<LogLine>& lines,
                                    std::time_t from);

// Now, in seconds, read from the clock that the library's stamps read: time()
// follows a coarser clock that may trail it by a tick across a second's end.
std::time_t StampClockNow();

// The date order for the scope of a test; every other test sees the one of load.
class ScopedDateOrder {
 public:
  explicit ScopedDateOrder(int32_t order) : saved_(DateOrder) { DateOrder = order; }
  ~ScopedDateOrder() { DateOrder = saved_; }
  ScopedDateOrder(const ScopedDateOrder&) = delete;
  ScopedDateOrder& operator=(const ScopedDateOrder&) = delete;

 private:
  int32_t saved_;
};

// The stamp text of `when` in local time, in the library's date order.
std::string StampOf(std::time_t when);

// The 1-based number of the one line of the source file `file` (relative to
// the tree, as the library names it) that contains `snippet`; 0 when none or
// several do. Lets tests name the exact line of a library check.
int SourceLine(const std::string& file, const std::string& snippet);

// The number of the first line at or after the line of `anchor` (found as
// by SourceLine) that contains `call`; 0 when there is none.
int SourceLineAfter(const std::string& file, const std::string& anchor, const std::string& call);

// "program_bug: File: <file>, Line: <n>", n the first line at or after the
// line of `anchor` that calls program_bug.
std::string ProgramBugText(const std::string& file, const std::string& anchor);

// Runs `call` in a child, in a fresh current directory, and expects it to end
// with exit code 1 after writing `before` (untimed lines naming the caller)
// and then the stamped program_bug line of the check in `file` that `anchor`
// names (as ProgramBugText finds it).
void ExpectProgramBugAt(const std::string& file, const std::string& anchor,
                        const std::function<void()>& call,
                        const std::vector<LogLine>& before = {});

#endif
