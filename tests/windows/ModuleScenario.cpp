/*
 * Drives the module through a table of function pointers, so the same scenarios run on whatever
 * module filled it. The encoding half turns clip pictures into streams, decodes them again to
 * measure quality, and stores them as files in a directory. The decoding half reads those files
 * back and writes one report line with a hash for each output form, so EncodeStreams must have
 * filled the directory before DecodeStreams runs. Functions return their number of failed checks,
 * which callers add up, and mostly carry on after a failure.
 */
#include "ModuleScenario.h"

#include <cinttypes>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

#include "support/PixelFormats.h"
#include "support/Psnr.h"

namespace {

// Encoding and decoding share these values, and the stream files do not record them. Files written
// under other values no longer fit DecodeStreams, which opens its decoders at this size and
// expects kFrames frames per file. One I420 picture takes 128 * 96 * 3 / 2 = 18432 bytes.
constexpr int kWidth = 128;
constexpr int kHeight = 96;
constexpr int kFrames = 10;
// Every decoded picture of the round trips must come at least this close to
// what the encoder was given.
constexpr double kLeastPsnr = 30.0;

// Gives 0 or 1 so that callers can add it to their count. Messages go to stderr, apart from the
// summaries on stdout and the report.
int Check(bool ok, const std::string& what) {
  if (ok) return 0;
  std::fprintf(stderr, "FAILED: %s\n", what.c_str());
  return 1;
}

// 64-bit FNV-1a.
struct Hash {
  // Carries over from one Add to the next, so a hash over several pictures depends on their order
  // as well as their bytes.
  uint64_t value = 14695981039346656037ull;
  void Add(const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) value = (value ^ bytes[i]) * 1099511628211ull;
  }
};

// A buffer whose start lies `offset` bytes after a 64-byte boundary, the same
// on every system, since the BGR24 conversion's bytes depend on alignment.
class PlacedBuffer {
 public:
  // The 64 spare bytes cover the padding, which is at most 63, and `offset` covers the shift, so
  // `size` bytes still fit behind data_.
  PlacedBuffer(size_t size, size_t offset) : storage_(size + 64 + offset) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(storage_.data());
    // A start at 16 past a boundary needs 48 bytes of padding. The outer % 64 turns the 64 of an
    // already aligned start into 0.
    data_ = storage_.data() + ((64 - start % 64) % 64) + offset;
    size_ = size;
  }
  uint8_t* data() { return data_; }
  size_t size() const { return size_; }

 private:
  std::vector<uint8_t> storage_;
  uint8_t* data_;
  size_t size_;
};

std::string StreamPath(const std::string& dir, const std::string& name) { return dir + "/" + name; }

// Frames are kept as a 4-byte little-endian length and the frame's bytes.
bool WriteFrames(const std::string& path, const std::vector<std::vector<uint8_t>>& frames) {
  // Binary mode matters on Windows, where text mode would expand each 0x0A byte of a frame to CR
  // LF.
  std::ofstream out(path, std::ios::binary);
  for (const auto& frame : frames) {
    const uint32_t n = static_cast<uint32_t>(frame.size());
    // Built byte by byte so that the file does not depend on the host's byte order: a frame of 300
    // bytes gets 2C 01 00 00.
    const uint8_t length[4] = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8),
                               static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 24)};
    out.write(reinterpret_cast<const char*>(length), 4);
    out.write(reinterpret_cast<const char*>(frame.data()), static_cast<std::streamsize>(n));
  }
  // A failed open or write leaves the stream in a failed state, so one test at the end covers them
  // all.
  return static_cast<bool>(out);
}

// A file that cannot be opened gives an empty vector, the same as an empty file; callers notice
// through their own checks.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reverses WriteFrames. A cut length or a cut last frame ends the reading, and the frames before
// it are kept, so callers compare the count with what they expect.
std::vector<std::vector<uint8_t>> ReadFrames(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadFile(path);
  std::vector<std::vector<uint8_t>> frames;
  size_t at = 0;
  while (at + 4 <= bytes.size()) {
    // The top byte is widened before its shift, because 0x80 or more shifted by 24 would not fit
    // in an int.
    const size_t n = bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                     static_cast<size_t>(bytes[at + 3]) << 24;
    at += 4;
    // Compared with what is left instead of adding n to `at`, which could wrap where size_t has 32
    // bits. The loop condition keeps `at` within the file, so the subtraction cannot go below
    // zero.
    if (n > bytes.size() - at) break;
    frames.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                        bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
  }
  return frames;
}

struct Mpeg4Input {
  int32_t pixel_format;
  const char* stream;
};
// Encoding and decoding both take the file names from here. RoundTrips uses entry 0 alone, so the
// I420 input has to stay first.
const Mpeg4Input kMpeg4Inputs[] = {{PX_PIXEL_I420, "mpeg4_i420.frames"},
                                   {PX_PIXEL_BGR24, "mpeg4_bgr24.frames"},
                                   {PX_PIXEL_YUY2, "mpeg4_yuy2.frames"},
                                   {PX_PIXEL_RGB555, "mpeg4_rgb555.frames"}};
const char kH264Stream[] = "h264_i420.frames";

// The lowest PSNR of the decoded I420 pictures of `frames` against `sources`.
double DecodedPsnr(const ModuleFunctions& px, int32_t type,
                   const std::vector<std::vector<uint8_t>>& frames,
                   const std::vector<std::vector<uint8_t>>& sources, int* failures) {
  void* decoder = px.CreateObject(type, 0);
  // Starts above any result that counts as poor; identical pictures have infinite PSNR and leave
  // it unchanged.
  double least = 1000.0;
  if (decoder == nullptr || !px.InitDecoder(decoder, type, kWidth, kHeight, PX_PIXEL_I420)) {
    *failures += Check(false, "a decoder opens");
    if (decoder != nullptr) px.DestroyObject(decoder, type);
    // Below kLeastPsnr, so the caller's quality check fails along with the opening.
    return 0.0;
  }
  std::vector<uint8_t> picture(PictureBytes(PX_PIXEL_I420, kWidth, kHeight));
  // Frame i is measured against source i, so callers must add to both lists together or to
  // neither.
  for (size_t i = 0; i < frames.size(); ++i) {
    if (!px.DecodeVideoFrame(decoder, type, frames[i].data(), static_cast<int32_t>(frames[i].size()),
                             picture.data(), false, 0)) {
      *failures += Check(false, "frame " + std::to_string(i) + " decodes");
      // A lost picture also pulls the minimum down to 0, and the remaining frames are still tried.
      least = 0.0;
      continue;
    }
    const double psnr = Psnr(sources[i].data(), picture.data(), picture.size());
    if (psnr < least) least = psnr;
  }
  px.ExitDecoder(decoder, type);
  px.DestroyObject(decoder, type);
  return least;
}

// Encodes the clip from one input format, checks the round trip and stores the frames. The stream
// is written even when checks failed, holding the frames that did encode.
int EncodeMpeg4(const ModuleFunctions& px, const Mpeg4Input& input, const std::string& dir) {
  int failures = 0;
  const std::string name = PixelFormatName(input.pixel_format);
  void* encoder = px.CreateObject(PX_CODEC_MPEG4_ENCODER, 0);
  if (encoder == nullptr ||
      !px.InitEncoder(encoder, PX_CODEC_MPEG4_ENCODER, kWidth, kHeight, input.pixel_format, 90, 5,
                      4, 0, 1, 1, 25, 1, "")) {
    if (encoder != nullptr) px.DestroyObject(encoder, PX_CODEC_MPEG4_ENCODER);
    return Check(false, "the MPEG-4 encoder opens for " + name);
  }
  std::vector<std::vector<uint8_t>> frames, sources;
  std::vector<uint8_t> output(PX_ENCODER_OUTPUT_BYTES(kWidth, kHeight));
  int key_frames = 0;
  for (int i = 0; i < kFrames; ++i) {
    const std::vector<uint8_t> picture = ClipPicture(input.pixel_format, kWidth, kHeight, i);
    // Preset to an invalid length, so a call that reports success without setting it is still
    // caught by the test for length <= 0.
    int32_t length = -1;
    bool key = false;
    // The chroma pointers are null since every format here, I420 included, is passed as one block.
    if (!px.EncodeVF(encoder, PX_CODEC_MPEG4_ENCODER, picture.data(), nullptr, nullptr,
                     output.data(), &length, &key, false) ||
        length <= 0) {
      failures += Check(false, name + " frame " + std::to_string(i) + " encodes");
      // Skips both lists, which keeps frames and sources paired.
      continue;
    }
    key_frames += key ? 1 : 0;
    frames.emplace_back(output.begin(), output.begin() + length);
    // The reference is the input converted back to I420, not the original clip picture, so loss
    // from converting to RGB or YUY2 first is not blamed on the encoder.
    sources.push_back(ConvertToI420(picture.data(), kWidth, kHeight, input.pixel_format));
  }
  px.ExitEncoder(encoder, PX_CODEC_MPEG4_ENCODER);
  px.DestroyObject(encoder, PX_CODEC_MPEG4_ENCODER);
  // With ten pictures, key frames at 0 and 5 are the fewest that keep this spacing.
  failures += Check(key_frames >= 2, name + ": a key frame at least every 5 frames");
  const double psnr = DecodedPsnr(px, PX_CODEC_MPEG4_DECODER, frames, sources, &failures);
  std::printf("MPEG-4 from %s: %d frames, least PSNR %.1f dB\n", name.c_str(),
              static_cast<int>(frames.size()), psnr);
  failures += Check(psnr >= kLeastPsnr, name + " round trip PSNR");
  failures += Check(WriteFrames(StreamPath(dir, input.stream), frames), "writing " + name);
  return failures;
}

// Follows the same path as EncodeMpeg4, but with I420 alone, separate plane pointers and a key
// frame requested in mid-stream.
int EncodeH264(const ModuleFunctions& px, const std::string& dir) {
  int failures = 0;
  void* encoder = px.CreateObject(PX_CODEC_H264_ENCODER, 0);
  if (encoder == nullptr ||
      !px.InitEncoder(encoder, PX_CODEC_H264_ENCODER, kWidth, kHeight, PX_PIXEL_I420, 85, 5, 4, 0,
                      1, 1, 25, 1, "")) {
    if (encoder != nullptr) px.DestroyObject(encoder, PX_CODEC_H264_ENCODER);
    return Check(false, "the H.264 encoder opens");
  }
  std::vector<std::vector<uint8_t>> frames, sources;
  std::vector<uint8_t> output(PX_ENCODER_OUTPUT_BYTES(kWidth, kHeight));
  const size_t luma = static_cast<size_t>(kWidth) * kHeight;
  for (int i = 0; i < kFrames; ++i) {
    const std::vector<uint8_t> picture = ClipPicture(PX_PIXEL_I420, kWidth, kHeight, i);
    int32_t length = -1;
    bool key = false;
    // U starts at byte 12288 and V at 15360. The last argument is true for picture 3 alone, and
    // the check below expects a key frame there as well as at the start.
    if (!px.EncodeVF(encoder, PX_CODEC_H264_ENCODER, picture.data(), picture.data() + luma,
                     picture.data() + luma + luma / 4, output.data(), &length, &key, i == 3) ||
        length <= 0) {
      failures += Check(false, "H.264 frame " + std::to_string(i) + " encodes");
      continue;
    }
    if (i == 0 || i == 3) failures += Check(key, "H.264 frame " + std::to_string(i) + " is a key frame");
    frames.emplace_back(output.begin(), output.begin() + length);
    sources.push_back(picture);
  }
  px.ExitEncoder(encoder, PX_CODEC_H264_ENCODER);
  px.DestroyObject(encoder, PX_CODEC_H264_ENCODER);
  const double psnr = DecodedPsnr(px, PX_CODEC_H264_DECODER, frames, sources, &failures);
  std::printf("H.264 from I420: %d frames, least PSNR %.1f dB\n", static_cast<int>(frames.size()), psnr);
  failures += Check(psnr >= kLeastPsnr, "H.264 round trip PSNR");
  failures += Check(WriteFrames(StreamPath(dir, kH264Stream), frames), "writing the H.264 stream");
  return failures;
}

// Decodes every frame of one stream in one output form; one report line.
int DecodeOne(const ModuleFunctions& px, int32_t type, const std::string& stream,
              const std::vector<std::vector<uint8_t>>& frames, int32_t pixel_format, bool flip,
              size_t offset, std::FILE* report) {
  void* decoder = px.CreateObject(type, 0);
  if (decoder == nullptr || !px.InitDecoder(decoder, type, kWidth, kHeight, pixel_format)) {
    if (decoder != nullptr) px.DestroyObject(decoder, type);
    return Check(false, stream + ": the decoder opens");
  }
  // The offset moves the output off its 64-byte alignment, so offset 3 exercises unaligned writes
  // and offset 0 aligned ones.
  PlacedBuffer picture(PictureBytes(pixel_format, kWidth, kHeight), offset);
  Hash hash;
  int pictures = 0;
  for (const auto& frame : frames) {
    // Refilled before each call, so bytes that a decoder leaves unwritten enter the hash as 0xA5
    // instead of as leftovers from the previous picture or the heap.
    std::memset(picture.data(), 0xA5, picture.size());
    if (!px.DecodeVideoFrame(decoder, type, frame.data(), static_cast<int32_t>(frame.size()),
                             picture.data(), flip, 0))
      continue;
    ++pictures;
    hash.Add(picture.data(), picture.size());
  }
  px.ExitDecoder(decoder, type);
  px.DestroyObject(decoder, type);
  // Names the stream without its directory, so reports made in different directories can be
  // compared as text.
  std::fprintf(report, "%s %s flip %d offset %d: %d pictures %016" PRIx64 "\n", stream.c_str(),
               PixelFormatName(pixel_format), flip ? 1 : 0, static_cast<int>(offset), pictures,
               hash.value);
  // Compares with the frames given, not with kFrames; DecodeStreams checks that number itself.
  return Check(pictures == static_cast<int>(frames.size()),
               stream + " in " + PixelFormatName(pixel_format) + ": every frame decodes");
}

// Asks for the image size first, with no output buffer, then decodes into a buffer of that size in
// eight ways: two formats, two row orders and two settings of `accurate`.
int DecodeJpeg(const ModuleFunctions& px, const std::string& path, std::FILE* report) {
  const std::vector<uint8_t> data = ReadFile(path);
  // Without a slash, find_last_of gives npos, and adding 1 wraps to 0, so the whole path is the
  // name.
  const std::string name = path.substr(path.find_last_of('/') + 1);
  int32_t width = 0, height = 0;
  if (!px.DecodeJPEG(data.data(), static_cast<int32_t>(data.size()), 1, nullptr, 0, &width,
                     &height, false, 1))
    return Check(false, name + ": its size is read");
  int failures = 0;
  for (int32_t format : {1, 20}) {
    for (bool bottom_up : {false, true}) {
      for (int32_t accurate : {0, 1}) {
        // Three bytes per pixel without row padding, for both formats: a 10x10 image takes 300.
        const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
        PlacedBuffer pixels(size, 0);
        std::memset(pixels.data(), 0xA5, size);
        int32_t w = 0, h = 0;
        const bool decoded = px.DecodeJPEG(data.data(), static_cast<int32_t>(data.size()), format,
                                           pixels.data(), static_cast<int32_t>(size), &w, &h,
                                           bottom_up, accurate);
        Hash hash;
        // Hashed even when decoding failed, so the report also shows whether a refused call
        // changed the 0xA5 filling.
        hash.Add(pixels.data(), size);
        std::fprintf(report, "%s format %d bottom-up %d accurate %d: %d %dx%d %016" PRIx64 "\n",
                     name.c_str(), static_cast<int>(format), bottom_up ? 1 : 0,
                     static_cast<int>(accurate), decoded ? 1 : 0, static_cast<int>(w),
                     static_cast<int>(h), hash.value);
        // An RGB-coded file has no Y, Cb, Cr to give.
        if (format == 1) failures += Check(decoded, name + " decodes to B, G, R");
      }
    }
  }
  return failures;
}

}  // namespace

// Checks which calls the module accepts for each codec type and object state. The steps on one
// object build on each other, so their order matters.
int RunTypeTests(const ModuleFunctions& px) {
  int failures = 0;
  failures += Check(px.CreateObject(4, 0) == nullptr, "type 4 gives no object");
  failures += Check(px.CreateObject(-1, 0) == nullptr, "type -1 gives no object");
  px.DestroyObject(nullptr, PX_CODEC_MPEG4_ENCODER);

  void* encoder = px.CreateObject(PX_CODEC_MPEG4_ENCODER, 0);
  failures += Check(encoder != nullptr, "an MPEG-4 encoder object");
  // Far too small for a real 64x64 picture, which takes 6144 bytes in I420. That is enough here
  // because every call that receives these buffers is expected to be refused.
  uint8_t picture[64] = {0}, frame[64] = {0};
  failures += Check(!px.InitDecoder(encoder, PX_CODEC_MPEG4_ENCODER, 64, 64, PX_PIXEL_I420),
                    "decoder init refuses an encoder type");
  failures += Check(!px.DecodeVideoFrame(encoder, PX_CODEC_MPEG4_ENCODER, frame, 1, picture, false, 0),
                    "decoding refuses an encoder type");
  failures += Check(!px.InitEncoder(encoder, PX_CODEC_H264_DECODER, 64, 64, PX_PIXEL_I420, 80, 5, 4,
                                    0, 1, 1, 25, 1, ""),
                    "encoder init refuses type 1");
  // Must come before the init below, while the object has not been opened. The null length and key
  // pointers go with a call that is expected to fail early.
  failures += Check(!px.EncodeVF(encoder, PX_CODEC_MPEG4_ENCODER, picture, nullptr, nullptr, frame,
                                 nullptr, nullptr, false),
                    "encoding before init fails");
  // Called with type 3, an object made as type 2 is served as an MPEG-4 encoder.
  failures += Check(px.InitEncoder(encoder, PX_CODEC_H264_ENCODER, 64, 48, PX_PIXEL_I420, 80, 5, 4,
                                   0, 1, 1, 25, 1, ""),
                    "an MPEG-4 object opens through type 3");
  // Repeats the init under the object's own type, so the refusal has to come from its being open
  // already.
  failures += Check(!px.InitEncoder(encoder, PX_CODEC_MPEG4_ENCODER, 64, 48, PX_PIXEL_I420, 80, 5,
                                    4, 0, 1, 1, 25, 1, ""),
                    "a second init while open fails");
  px.ExitEncoder(encoder, PX_CODEC_MPEG4_ENCODER);
  // Type 7 names no codec, and the object has to survive this call, since the next line destroys
  // it under its real type.
  px.DestroyObject(encoder, 7);
  px.DestroyObject(encoder, PX_CODEC_MPEG4_ENCODER);

  void* decoder = px.CreateObject(PX_CODEC_MPEG4_DECODER, 0);
  failures += Check(decoder != nullptr, "an MPEG-4 decoder object");
  // Exit on a decoder that was never opened must return normally, and decoding afterwards must
  // still be refused.
  px.ExitDecoder(decoder, PX_CODEC_MPEG4_DECODER);
  failures += Check(!px.DecodeVideoFrame(decoder, PX_CODEC_MPEG4_DECODER, frame, 1, picture, false, 0),
                    "a closed decoder decodes nothing");
  px.DestroyObject(decoder, PX_CODEC_MPEG4_DECODER);

  void* h264 = px.CreateObject(PX_CODEC_H264_DECODER, 0);
  failures += Check(h264 != nullptr, "an H.264 decoder object");
  failures += Check(px.InitDecoder(h264, PX_CODEC_H264_DECODER, 64, 48, PX_PIXEL_I420), "H.264 decoder opens");
  px.ExitDecoder(h264, PX_CODEC_H264_DECODER);
  px.DestroyObject(h264, PX_CODEC_H264_DECODER);

  int32_t width = -1, height = -1;
  // A size query, like the first call in DecodeJpeg, on data that holds four zero bytes and no
  // JPEG marker.
  failures += Check(!px.DecodeJPEG(frame, 4, 1, nullptr, 0, &width, &height, false, 0),
                    "four bytes are no JPEG file");
  std::printf("type tests: %d failed\n", failures);
  return failures;
}

// Fills `dir` with the five streams that DecodeStreams reads; the directory must exist, as nothing
// here creates it.
int EncodeStreams(const ModuleFunctions& px, const std::string& dir) {
  int failures = 0;
  for (const Mpeg4Input& input : kMpeg4Inputs) failures += EncodeMpeg4(px, input, dir);
  failures += EncodeH264(px, dir);
  return failures;
}

// A shorter run with the I420 inputs alone. It writes stream files too, so `dir` must be writable.
// The two calls may be evaluated in either order, which is harmless because each has its own codec
// objects and file.
int RoundTrips(const ModuleFunctions& px, const std::string& dir) {
  return EncodeMpeg4(px, kMpeg4Inputs[0], dir) + EncodeH264(px, dir);
}

// Writes the report in a fixed order, so two runs can be compared line by line: 16 lines for each
// MPEG-4 stream, 6 for H.264 and 8 for each JPEG file whose size can be read.
int DecodeStreams(const ModuleFunctions& px, const std::string& dir,
                  const std::vector<std::string>& jpeg_files, std::FILE* report) {
  int failures = 0;
  for (const Mpeg4Input& input : kMpeg4Inputs) {
    const auto frames = ReadFrames(StreamPath(dir, input.stream));
    // Needed besides the check in DecodeOne, which an empty or shortened file would pass, since it
    // compares with the frames that were read.
    failures += Check(frames.size() == kFrames, std::string(input.stream) + " holds every frame");
    for (int32_t format : {PX_PIXEL_RGB555, PX_PIXEL_BGR24, PX_PIXEL_YUY2, PX_PIXEL_I420})
      for (bool flip : {false, true})
        for (size_t offset : {0, 3})
          failures += DecodeOne(px, PX_CODEC_MPEG4_DECODER, input.stream, frames, format, flip,
                                offset, report);
  }
  const auto frames = ReadFrames(StreamPath(dir, kH264Stream));
  failures += Check(frames.size() == kFrames, "the H.264 stream holds every frame");
  for (int32_t format : {PX_PIXEL_I420, PX_PIXEL_YUY2, PX_PIXEL_BGR24})
    for (size_t offset : {0, 3})
      failures += DecodeOne(px, PX_CODEC_H264_DECODER, kH264Stream, frames, format, false, offset,
                            report);
  for (const std::string& path : jpeg_files) failures += DecodeJpeg(px, path, report);
  return failures;
}

// Tries 96 combinations of length and alignment, among them the lengths on both sides of 144 and
// ones that are no multiple of 16.
int RunCopies(const ModuleFunctions& px) {
  int failures = 0;
  for (int32_t count : {1, 15, 143, 144, 145, 1000, 4096 + 13, 65536 + 7}) {
    for (size_t source_offset : {0, 1, 8, 15}) {
      for (size_t destination_offset : {0, 3, 16}) {
        PlacedBuffer source(static_cast<size_t>(count), source_offset);
        PlacedBuffer destination(static_cast<size_t>(count) + 16, destination_offset);
        // Neighbouring bytes differ by 7, and the pattern repeats only after 256 bytes, so a copy
        // shifted by a few bytes shows up. For a count of 15 it begins 15, 22, 29.
        for (int32_t i = 0; i < count; ++i) source.data()[i] = static_cast<uint8_t>(i * 7 + count);
        std::memset(destination.data(), 0xA5, destination.size());
        void* result = px.MemCopy(destination.data(), source.data(), count);
        bool ok = result == destination.data() &&
                  std::memcmp(destination.data(), source.data(), static_cast<size_t>(count)) == 0;
        // The 16 extra bytes must keep their filling, which catches a copy that rounds its length
        // up and writes past the end.
        for (size_t i = static_cast<size_t>(count); i < destination.size(); ++i)
          ok = ok && destination.data()[i] == 0xA5;
        failures += Check(ok, "copy of " + std::to_string(count) + " bytes at offsets " +
                                  std::to_string(source_offset) + ", " +
                                  std::to_string(destination_offset));
      }
    }
  }
  uint8_t byte = 1;
  // Source and destination are the same byte here, so what is tested is the returned pointer.
  failures += Check(px.MemCopy(&byte, &byte, 0) == &byte, "a copy of 0 bytes returns the destination");
  std::printf("copies: %d failed\n", failures);
  return failures;
}

// Passes a null destination with a valid source and a count above 0. Nothing is checked
// afterwards, so judging the outcome is left to the caller.
void MisuseMemCopy(const ModuleFunctions& px) {
  uint8_t source[4] = {1, 2, 3, 4};
  px.MemCopy(nullptr, source, 4);
}
