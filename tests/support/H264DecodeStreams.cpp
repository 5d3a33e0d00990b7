/*
 * Makes H.264 streams from the generated clip, with libx264 or the library's encoder, and decodes
 * them with ffmpeg or the library. Both encode functions fill an H264TestStream: its file suits
 * FfmpegDecodeH264, its units DecodeWithLibrary. The library's decoder writes into an OffsetBuffer
 * that is refilled before each unit, so that writes past the picture, or on a refused unit, show
 * up.
 */
#include "support/H264DecodeStreams.h"

#include <cstring>

#include "clip.h"
#include "parvenix.h"
#include "support/AnnexB.h"
#include "support/Ffmpeg.h"
#include "support/Files.h"
#include "support/TempDir.h"

bool EncodeClipWithLibx264(const std::string& dir, const std::string& name, int width,
                           int height, int frames, const std::string& pix_fmt,
                           const std::string& x264_arguments, H264TestStream* stream) {
  const size_t picture = px_clip_i420_bytes(width, height);
  std::vector<uint8_t> raw(picture * static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) px_clip_frame_i420(raw.data() + picture * i, width, height, i);
  const std::string raw_file = dir + "/" + name + ".yuv";
  WriteFileBytes(raw_file, raw);
  stream->file = dir + "/" + name + ".h264";
  stream->width = width;
  stream->height = height;
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  // Raw video has no header, so size, rate and pixel format must precede -i; the later -pix_fmt is
  // the format to encode. One thread keeps the stream from varying with the number of cores.
  if (!Ffmpeg("-f rawvideo -pix_fmt yuv420p -s " + size + " -r 25 -i " + ShellQuote(raw_file) +
              " -c:v libx264 -threads 1 " + x264_arguments + " -pix_fmt " + pix_fmt +
              " -f h264 " + ShellQuote(stream->file)))
    return false;
  // A stream that yields no access unit counts as a failed encode.
  stream->units = SplitAccessUnits(ReadFileBytes(stream->file));
  return !stream->units.empty();
}

bool EncodeClipWithLibrary(const std::string& dir, const std::string& name, int width,
                           int height, int frames, int32_t rate, int32_t level, int32_t flags,
                           const char* options, H264TestStream* stream) {
  stream->file = dir + "/" + name + ".h264";
  stream->width = width;
  stream->height = height;
  // Emptied before the first early return, so a reused stream never keeps units of an earlier
  // encode.
  stream->units.clear();
  void* encoder = PX_CreateObject(PX_CODEC_H264_ENCODER, 0);
  if (encoder == nullptr) return false;
  if (!PX_Encoder_InitEncoder(encoder, PX_CODEC_H264_ENCODER, width, height, PX_PIXEL_I420, rate,
                              250, level, flags, 1, 1, 25, 1, options)) {
    PX_DestroyObject(encoder, PX_CODEC_H264_ENCODER);
    return false;
  }
  std::vector<uint8_t> picture(px_clip_i420_bytes(width, height));
  std::vector<uint8_t> frame(PX_ENCODER_OUTPUT_BYTES(width, height));
  std::vector<uint8_t> file;
  bool ok = true;
  for (int i = 0; i < frames && ok; ++i) {
    px_clip_frame_i420(picture.data(), width, height, i);
    // The planes lie back to back: at 64x48, Cb starts at byte 3072 and Cr 768 bytes later, at
    // 3840.
    uint8_t* u = picture.data() + static_cast<size_t>(width) * height;
    uint8_t* v = u + static_cast<size_t>(width / 2) * (height / 2);
    int32_t length = 0;
    bool key = false;
    // A call that succeeds with no bytes also ends the loop and fails the encode, because each
    // picture must give one unit.
    ok = PX_Encoder_EncodeVF(encoder, PX_CODEC_H264_ENCODER, picture.data(), u, v, frame.data(),
                             &length, &key, false) &&
         length > 0;
    if (ok) {
      stream->units.emplace_back(frame.begin(), frame.begin() + length);
      file.insert(file.end(), frame.begin(), frame.begin() + length);
    }
  }
  PX_Encoder_ExitEncoder(encoder, PX_CODEC_H264_ENCODER);
  PX_DestroyObject(encoder, PX_CODEC_H264_ENCODER);
  // Runs after a failed picture as well, so the file then holds the frames encoded up to that
  // point.
  WriteFileBytes(stream->file, file);
  return ok;
}

std::vector<uint8_t> FfmpegDecodeH264(const std::string& file, const std::string& pix_fmt) {
  TempDir dir;
  const std::string output = dir.File("decoded.raw");
  // Every decoded picture once, whatever the time stamps say.
  if (!Ffmpeg("-f h264 -i " + ShellQuote(file) + " -fps_mode passthrough -f rawvideo -pix_fmt " +
              pix_fmt + " " + ShellQuote(output)))
    return {};
  return ReadFileBytes(output);
}

size_t DecodedPictureBytes(int width, int height, int pixel_format) {
  const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
  switch (pixel_format) {
    // At 16x16 this is 256 luma bytes and two chroma planes of 64, 384 in all.
    case PX_PIXEL_I420: return w * h + 2 * (w / 2) * (h / 2);
    case PX_PIXEL_YUY2: return 2 * w * h;
    case PX_PIXEL_BGR24: return 3 * w * h;
    default: return 0;
  }
}

OffsetBuffer::OffsetBuffer(size_t size, size_t offset, size_t guard)
    : storage_(size + offset + guard + 64), size_(size), guard_(guard) {
  const uintptr_t base = reinterpret_cast<uintptr_t>(storage_.data());
  // Skips to the next 64-byte boundary, then adds the offset. A base 16 past a boundary skips 48;
  // the outer remainder turns a skip of 64 into 0 when the base is already aligned. The skip is at
  // most 63, which the 64 spare bytes of storage cover.
  data_ = storage_.data() + ((64 - base % 64) % 64) + offset;
  Fill(0);
}

// Renews the canary too, so GuardIntact tells only of writes since the latest Fill.
void OffsetBuffer::Fill(uint8_t value) {
  std::memset(data_, value, size_);
  std::memset(data_ + size_, 0xA5, guard_);
}

bool OffsetBuffer::GuardIntact() const {
  for (size_t i = 0; i < guard_; ++i)
    if (data_[size_ + i] != 0xA5) return false;
  return true;
}

DecodeRun DecodeWithLibrary(const std::vector<std::vector<uint8_t>>& units, int width,
                            int height, int pixel_format, size_t offset) {
  DecodeRun run;
  const size_t bytes = DecodedPictureBytes(width, height, pixel_format);
  // A pixel format of unknown size still gets a small buffer, so that the decoder's own answer to
  // that format can be tested.
  OffsetBuffer output(bytes > 0 ? bytes : 16, offset);
  void* decoder = PX_CreateObject(PX_CODEC_H264_DECODER, 0);
  if (decoder == nullptr ||
      !PX_Decoder_InitDecoder(decoder, PX_CODEC_H264_DECODER, width, height, pixel_format)) {
    PX_DestroyObject(decoder, PX_CODEC_H264_DECODER);
    // A decoder that did not open leaves no results and a false guard flag, so a test that checks
    // only the flag fails as well.
    run.guard_intact = false;
    return run;
  }
  for (const std::vector<uint8_t>& unit : units) {
    // This pattern marks the picture area as unwritten; the check after a false result looks for
    // bytes that differ from it.
    output.Fill(0x5A);
    const bool result = PX_Decoder_DecodeVideoFrame(decoder, PX_CODEC_H264_DECODER, unit.data(),
                                                    static_cast<int32_t>(unit.size()),
                                                    output.data(), false, 0);
    run.results.push_back(result);
    if (result) {
      // Copied out at once, because the next unit's Fill overwrites the buffer.
      run.pictures.emplace_back(output.data(), output.data() + bytes);
    } else {
      for (size_t i = 0; i < output.size(); ++i)
        if (output.data()[i] != 0x5A) run.untouched_on_false = false;
    }
    if (!output.GuardIntact()) run.guard_intact = false;
  }
  PX_Decoder_ExitDecoder(decoder, PX_CODEC_H264_DECODER);
  PX_DestroyObject(decoder, PX_CODEC_H264_DECODER);
  return run;
}
