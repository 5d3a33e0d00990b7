/*
 * Makes MPEG-4 Part 2 test streams and cuts them into frames. ClipI420 lays out raw pictures,
 * FfmpegEncodeMpeg4 passes them to ffmpeg through a raw file next to the output, and
 * SplitMpeg4Frames works on the bytes of the resulting stream.
 */
#include "support/Mpeg4Frames.h"

#include <cstddef>
#include <cstdio>

#include "clip.h"
#include "support/Ffmpeg.h"
#include "support/Files.h"

namespace {

constexpr uint8_t kVopStartCode = 0xb6;

// Asks for a fourth byte so that the caller can read the code's type at i + 3.
bool StartCodeAt(const std::vector<uint8_t>& s, size_t i) {
  return i + 3 < s.size() && s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1;
}

}  // namespace

std::vector<std::vector<uint8_t>> SplitMpeg4Frames(const std::vector<uint8_t>& stream) {
  std::vector<std::vector<uint8_t>> frames;
  size_t begin = 0;
  bool picture_seen = false;
  for (size_t i = 0; i + 3 < stream.size(); ++i) {
    if (!StartCodeAt(stream, i)) continue;
    // The first start code after a picture begins the next frame: VOL, VOP, GOV, VOP gives VOL
    // with VOP, then GOV with VOP.
    if (picture_seen) {
      frames.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(begin),
                          stream.begin() + static_cast<std::ptrdiff_t>(i));
      begin = i;
      picture_seen = false;
    }
    if (stream[i + 3] == kVopStartCode) picture_seen = true;
    i += 3;
  }
  if (begin < stream.size()) {
    // Start codes after the last picture were split off by the loop and rejoin its frame here; a
    // stream without a picture becomes a single frame.
    if (picture_seen || frames.empty())
      frames.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(begin), stream.end());
    else
      frames.back().insert(frames.back().end(),
                           stream.begin() + static_cast<std::ptrdiff_t>(begin), stream.end());
  }
  return frames;
}

std::vector<uint8_t> ClipI420(int width, int height, int frames) {
  const size_t bytes = px_clip_i420_bytes(width, height);
  std::vector<uint8_t> raw(bytes * static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i)
    px_clip_frame_i420(raw.data() + bytes * static_cast<size_t>(i), width, height, i);
  return raw;
}

bool FfmpegEncodeMpeg4(const std::vector<uint8_t>& raw, int width, int height,
                       const std::string& codec, const std::string& options,
                       const std::string& m4v) {
  const std::string input = m4v + ".yuv";
  WriteFileBytes(input, raw);
  const bool done = Ffmpeg("-f rawvideo -pix_fmt yuv420p -s " + std::to_string(width) + "x" +
                           std::to_string(height) + " -r 25 -i " + ShellQuote(input) +
                           " -c:v " + codec + " -bf 0 " + options + " -f m4v " + ShellQuote(m4v));
  std::remove(input.c_str());
  return done;
}
