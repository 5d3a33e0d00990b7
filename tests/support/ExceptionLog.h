// Reading "ExceptionLog.txt" and other logs back in tests.
#ifndef PARVENIX_TESTS_SUPPORT_EXCEPTION_LOG_H
#define PARVENIX_TESTS_SUPPORT_EXCEPTION_LOG_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The lines of the log in `dir`, each without its CR LF; a missing file gives none.
std::vector<std::string> ExceptionLogLines(const std::string& dir);

// The regular expression of a time-stamped line in the library's date order
// whose text is `text` (given literally): "<YYYY/MM/DD hh:mm:ss> text", or
// with the year last.
std::string StampedLinePattern(const std::string& text);

// True when the log at `path` holds `before` and then one stamped line:
// "<date time> text" and CR LF.
::testing::AssertionResult HoldsThenLine(const std::string& path, const std::string& before,
                                         const std::string& text);

#endif
