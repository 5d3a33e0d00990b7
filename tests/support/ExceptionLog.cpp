/*
 * Takes logs apart for tests, either as separate lines or as one exact expected content. The
 * pattern builder follows the library's current DateOrder, so it must run under the same order as
 * the logged call.
 */
#include "support/ExceptionLog.h"

#include "Library/DateTime.h"
#include "support/Files.h"

std::vector<std::string> ExceptionLogLines(const std::string& dir) {
  const std::string text = ReadFileText(dir + "/ExceptionLog.txt");
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    // A tail without CR LF, such as a cut line, still counts as a line.
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::string StampedLinePattern(const std::string& text) {
  std::string literal;
  for (char c : text) {
    // Escaped so that a path like "a.cpp" matches its dot alone.
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) literal += '\\';
    literal += c;
  }
  const std::string date =
      DateOrder == 0 ? "[0-9]{4}/[0-9]{2}/[0-9]{2}" : "[0-9]{2}/[0-9]{2}/[0-9]{4}";
  return "^<" + date + " [0-9]{2}:[0-9]{2}:[0-9]{2}> " + literal + "$";
}

::testing::AssertionResult HoldsThenLine(const std::string& path, const std::string& before,
                                         const std::string& text) {
  // 1 + 10 + 1 + 8 + 2 characters; both date orders have this width.
  constexpr size_t kStamp = 22;  // "<date time> "
  const std::string log = ReadFileText(path);
  // Comes first because the indexing below needs a log of this exact length.
  if (log.size() != before.size() + kStamp + text.size() + 2)
    return ::testing::AssertionFailure() << "size " << log.size() << ", expected "
                                         << before.size() + kStamp + text.size() + 2;
  if (log.compare(0, before.size(), before) != 0)
    return ::testing::AssertionFailure() << "the kept lines differ";
  if (log[before.size()] != '<' || log.compare(before.size() + kStamp - 2, 2, "> ") != 0 ||
      log.compare(before.size() + kStamp, std::string::npos, text + "\r\n") != 0)
    return ::testing::AssertionFailure() << "the new line is not at the end";
  return ::testing::AssertionSuccess();
}
