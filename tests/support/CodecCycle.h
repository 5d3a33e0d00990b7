// Whole cycles of codec objects through the exported functions: create, init,
// a few pictures of the generated clip, exit and destroy.
#ifndef PARVENIX_TESTS_SUPPORT_CODEC_CYCLE_H
#define PARVENIX_TESTS_SUPPORT_CODEC_CYCLE_H

#include <cstdint>
#include <vector>

using CodedFrames = std::vector<std::vector<uint8_t>>;

// Encodes the clip's first `frames` I420 pictures at width x height with an
// encoder of `type` (PX_CODEC_MPEG4_ENCODER or PX_CODEC_H264_ENCODER), quality
// 80, level 2 and `flags`, one frame per picture. Empty when any call fails.
CodedFrames EncodeClipFrames(int32_t type, int width, int height, int frames,
                             int32_t flags = 0);

// Decodes `frames` with a decoder of `type` (PX_CODEC_MPEG4_DECODER or
// PX_CODEC_H264_DECODER) opened for width x height in I420. Returns how many
// calls gave a picture (-1 when the decoder did not open); `last`, when not
// null, receives the last picture.
int DecodeFrames(int32_t type, const CodedFrames& frames, int width, int height,
                 std::vector<uint8_t>* last = nullptr);

#endif
