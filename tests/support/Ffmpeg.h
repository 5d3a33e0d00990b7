// The independent decoder and encoder of the tests: Debian's ffmpeg command.
#ifndef PARVENIX_TESTS_SUPPORT_FFMPEG_H
#define PARVENIX_TESTS_SUPPORT_FFMPEG_H

#include <cstdint>
#include <string>
#include <vector>

// True when the ffmpeg command was found at configure time.
bool HaveFfmpeg();

// Runs ffmpeg quietly with the given arguments (already quoted); true on exit 0.
bool Ffmpeg(const std::string& arguments);

// Decodes the file `input` (format `input_format`, e.g. "m4v", "h264", or "" to
// let ffmpeg probe) to raw pictures of `pix_fmt` (e.g. "yuv420p"); empty on failure.
std::vector<uint8_t> FfmpegDecode(const std::string& input, const std::string& input_format,
                                  const std::string& pix_fmt);

// ffprobe's answer for one stream field of the first video stream (e.g.
// "width", "pix_fmt", "nb_read_frames" with counting); empty on failure.
std::string FfprobeField(const std::string& input, const std::string& field);

// The picture types ffprobe reads ("I", "P", "B"), one per frame.
std::vector<std::string> FfprobePictureTypes(const std::string& input);

#endif
