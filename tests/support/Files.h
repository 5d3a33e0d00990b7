// Whole-file reads and writes, and running a shell command.
#ifndef PARVENIX_TESTS_SUPPORT_FILES_H
#define PARVENIX_TESTS_SUPPORT_FILES_H

#include <cstdint>
#include <string>
#include <vector>

std::vector<uint8_t> ReadFileBytes(const std::string& path);
std::string ReadFileText(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool FileExists(const std::string& path);

// Runs `command` through /bin/sh; true when it exits with 0.
bool RunCommand(const std::string& command);

// Quotes one argument for /bin/sh.
std::string ShellQuote(const std::string& text);

#endif
