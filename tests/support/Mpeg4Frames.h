// MPEG-4 Part 2 test streams: the clip encoded by ffmpeg, and an elementary
// stream cut into the frames that a host hands over one per call.
#ifndef PARVENIX_TESTS_SUPPORT_MPEG4_FRAMES_H
#define PARVENIX_TESTS_SUPPORT_MPEG4_FRAMES_H

#include <cstdint>
#include <string>
#include <vector>

// Cuts an m4v elementary stream into frames: each frame ends where the next
// start code after its picture (VOP) begins, so stream headers (VOS, VO, VOL,
// GOV, user data) travel with the picture that follows them. Bytes after the
// last picture stay with it.
std::vector<std::vector<uint8_t>> SplitMpeg4Frames(const std::vector<uint8_t>& stream);

// The clip's first `frames` pictures at width x height, one I420 block each
// (Y, Cb, Cr at width/2 x height/2), one after the other.
std::vector<uint8_t> ClipI420(int width, int height, int frames);

// Encodes raw I420 pictures (`raw`, as ClipI420 makes them, even sizes) with
// ffmpeg into the m4v file `m4v`: `codec` is "mpeg4" or "libxvid", never with
// B-frames; `options` are further encoder options (already quoted).
bool FfmpegEncodeMpeg4(const std::vector<uint8_t>& raw, int width, int height,
                       const std::string& codec, const std::string& options,
                       const std::string& m4v);

#endif
