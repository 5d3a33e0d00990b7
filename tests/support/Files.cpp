/*
 * Moves whole files between disk and memory and runs shell commands. Binary mode keeps CR LF and
 * raw bytes unchanged. A file that cannot be opened reads as empty, so only FileExists tells the
 * two apart.
 */
#include "support/Files.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool FileExists(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0;
}

bool RunCommand(const std::string& command) { return std::system(command.c_str()) == 0; }

// Inside single quotes the shell takes everything literally except the closing quote, so a quote
// in the text closes, escapes and reopens: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}
