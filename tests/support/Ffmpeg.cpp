/*
 * Builds shell commands around the configured ffmpeg and ffprobe paths and hands their results
 * back as bytes or text. Decoded pictures travel through a file in a temporary directory,
 * ffprobe's answers through a pipe. File paths are quoted here, while formats, fields and other
 * arguments enter the command as given.
 */
#include "support/Ffmpeg.h"

#include <cstdio>
#include <sstream>

#include "support/Files.h"
#include "support/TempDir.h"

namespace {

// Collects standard output only and ignores the exit status, so a failing command yields just what
// it printed before it ended.
std::string Capture(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  pclose(pipe);
  return output;
}

}  // namespace

bool HaveFfmpeg() { return std::string(PARVENIX_FFMPEG).find("NOTFOUND") == std::string::npos && PARVENIX_FFMPEG[0] != '\0'; }

bool Ffmpeg(const std::string& arguments) {
  // With -nostdin ffmpeg cannot ask before replacing an existing output file, so -y answers in
  // advance.
  return RunCommand(ShellQuote(PARVENIX_FFMPEG) + " -nostdin -hide_banner -loglevel error -y " +
                    arguments);
}

std::vector<uint8_t> FfmpegDecode(const std::string& input, const std::string& input_format,
                                  const std::string& pix_fmt) {
  TempDir dir;
  const std::string output = dir.File("decoded.raw");
  std::string arguments;
  // An -f ahead of -i describes the input; the one after it sets the output format.
  if (!input_format.empty()) arguments += "-f " + input_format + " ";
  arguments += "-i " + ShellQuote(input) + " -f rawvideo -pix_fmt " + pix_fmt + " " +
               ShellQuote(output);
  if (!Ffmpeg(arguments)) return {};
  return ReadFileBytes(output);
}

std::string FfprobeField(const std::string& input, const std::string& field) {
  // Without -count_frames, ffprobe does not decode the stream to count, and nb_read_frames has no
  // number.
  std::string text = Capture(ShellQuote(PARVENIX_FFPROBE) +
                             " -v error -select_streams v:0 -count_frames -show_entries stream=" +
                             field + " -of default=noprint_wrappers=1:nokey=1 " +
                             ShellQuote(input));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

std::vector<std::string> FfprobePictureTypes(const std::string& input) {
  std::istringstream lines(Capture(ShellQuote(PARVENIX_FFPROBE) +
                                   " -v error -select_streams v:0 -show_entries frame=pict_type"
                                   " -of default=noprint_wrappers=1:nokey=1 " +
                                   ShellQuote(input)));
  std::vector<std::string> types;
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) types.push_back(line);
  return types;
}
