// MPEG-4 Part 2 decoding of one compressed frame per call through XviD: the
// frame is copied into a zero-padded buffer of our own, XviD writes the
// picture into a fixed scratch picture, and the picture is copied from there
// into the host's buffer.
#ifndef PARVENIX_CODEC_SERVICE_MPEG4_DECODER_H
#define PARVENIX_CODEC_SERVICE_MPEG4_DECODER_H

#include <cstdint>

class AlignedBuffer;

// The scratch's fixed size, where the picture starts in it, and the room
// that leaves for one picture.
constexpr int32_t kMpeg4ScratchBytes = 8317952;
constexpr int32_t kMpeg4PictureOffset = 1048576;
constexpr int32_t kMpeg4PictureRoom = kMpeg4ScratchBytes - kMpeg4PictureOffset;
// Zero bytes behind every frame copy, and how far beyond a frame the input
// buffer grows when it has to, so that it is not reallocated for every
// slightly larger frame.
constexpr int32_t kMpeg4InputPadding = 16384;
constexpr int32_t kMpeg4InputGrowth = 32768;

class Mpeg4Decoder {
 public:
  Mpeg4Decoder();
  // Frees both buffers; an open XviD instance is not closed (ExitDecoder does that).
  ~Mpeg4Decoder();
  Mpeg4Decoder(const Mpeg4Decoder&) = delete;
  Mpeg4Decoder& operator=(const Mpeg4Decoder&) = delete;

  // Opens an XviD instance for width x height pictures written in
  // `pixel_format`. False when one is open already, when a dimension is not
  // positive, when the picture does not fit the scratch, or when XviD refuses.
  // A format that no frame can be written in opens, and every frame then fails.
  bool InitDecoder(int32_t width, int32_t height, int32_t pixel_format);
  // Closes the instance and frees the buffers' memory; their sizes stay.
  void ExitDecoder();
  // Decodes one frame into `output`. True when `output` holds a picture of
  // this stream: the frame's own, or the previous one when the frame carries
  // none. False when closed, for a negative length, a null data pointer with a
  // positive length, a null output, a format outside the table, an XviD error,
  // a stream whose coded size is not the initialised one, or when no picture
  // has been decoded yet.
  bool DecodeVideoFrame(const void* data, int32_t length, void* output, bool flip,
                        int32_t postprocessing);

  // The input buffer's size in bytes (it only grows while the object lives).
  int32_t InputBufferSize() const;

 private:
  enum class Decoded { kPicture, kNothing, kRefused };
  Decoded RunXvid(uint8_t* input, int32_t length, void* picture, int32_t colour_space,
                  int32_t stride, int32_t general);

  void* handle_ = nullptr;
  int32_t pixel_format_ = 1000;  // a code that no operation accepts
  int32_t width_ = 0;
  int32_t height_ = 0;
  AlignedBuffer* input_;
  AlignedBuffer* scratch_;
  // The picture area has been cleared since the scratch got its memory, so
  // bytes that XviD leaves unwritten (odd sizes) never carry old heap data.
  bool scratch_cleared_ = false;
  // The scratch holds a picture that XviD wrote for this instance.
  bool have_picture_ = false;
  // XviD met a stream header it refused or one of another picture size;
  // frames fail until it accepts one of the initialised size.
  bool size_mismatch_ = false;
};

#endif
