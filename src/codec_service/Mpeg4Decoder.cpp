#include "Library/Allocation.h"
#include "codec_service/Mpeg4Decoder.h"

#include <xvid.h>

#include <cstdint>
#include <cstring>
#include <limits>

#include "Library/AlignedBuffer.h"
#include "Library/FastMemCopy.h"
#include "codec_service/Mpeg4DecoderTables.h"
#include "codec_service/XvidGlobal.h"

namespace {

// True when `bytes` read from `data` hold a video object layer start code
// (00 00 01 20 to 00 00 01 2F). Reads up to 3 bytes past `bytes`, which the
// input buffer's zero padding covers.
bool HoldsVolStartCode(const uint8_t* data, int32_t bytes) {
  for (int32_t i = 0; i < bytes; ++i) {
    if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && (data[i + 3] & 0xf0) == 0x20)
      return true;
  }
  return false;
}

}  // namespace

Mpeg4Decoder::Mpeg4Decoder()
    : input_(NewObject<AlignedBuffer>(0)),
      scratch_(NewObject<AlignedBuffer>(kMpeg4ScratchBytes)) {}

Mpeg4Decoder::~Mpeg4Decoder() {
  delete input_;
  delete scratch_;
}

int32_t Mpeg4Decoder::InputBufferSize() const { return input_ != nullptr ? input_->Size() : 0; }

bool Mpeg4Decoder::InitDecoder(int32_t width, int32_t height, int32_t pixel_format) {
  if (handle_ != nullptr) return false;
  // Without both buffers no frame could be decoded.
  if (input_ == nullptr || scratch_ == nullptr) return false;
  if (width < 1 || height < 1) return false;
  // XviD writes the whole picture behind the scratch's first megabyte: a
  // picture that does not fit there is refused now rather than at every frame.
  // A format that no frame is written in is held to the smallest picture of
  // any format, so that XviD is never asked for a size that nothing could use.
  Mpeg4OutputPicture picture;
  if (!Mpeg4OutputFor(pixel_format, width, height, &picture))
    Mpeg4OutputFor(4, width, height, &picture);
  if (picture.bytes > kMpeg4PictureRoom) return false;

  InitXvidOnce();
  xvid_dec_create_t create{};
  create.version = kXvidApiVersion;
  create.width = width;
  create.height = height;
  create.fourcc = 0;
  create.num_threads = 0;
  if (xvid_decore(nullptr, XVID_DEC_CREATE, &create, nullptr) != 0) return false;

  handle_ = create.handle;
  pixel_format_ = pixel_format;
  width_ = width;
  height_ = height;
  have_picture_ = false;
  size_mismatch_ = false;
  return true;
}

void Mpeg4Decoder::ExitDecoder() {
  if (handle_ == nullptr) return;
  xvid_decore(handle_, XVID_DEC_DESTROY, nullptr, nullptr);
  handle_ = nullptr;
  input_->Free();
  scratch_->Free();
  scratch_cleared_ = false;
  have_picture_ = false;
  size_mismatch_ = false;
}

// Hands the frame to XviD with a statistics record, so that XviD stops at
// every stream header and reports the picture size it read there before it
// writes any picture of that size. A picture is written only while XviD's
// size is the initialised one.
Mpeg4Decoder::Decoded Mpeg4Decoder::RunXvid(uint8_t* input, int32_t length, void* picture,
                                            int32_t colour_space, int32_t stride,
                                            int32_t general) {
  int32_t position = 0;
  for (;;) {
    const int32_t remaining = length - position;
    xvid_dec_frame_t frame{};
    frame.version = kXvidApiVersion;
    frame.general = general;
    frame.bitstream = input + position;
    frame.length = remaining;
    // At another picture size XviD still decodes, to follow the stream, but
    // writes nothing.
    frame.output.csp = size_mismatch_ ? XVID_CSP_NULL : colour_space;
    frame.output.plane[0] = picture;
    frame.output.stride[0] = stride;
    xvid_dec_stats_t stats{};
    stats.version = kXvidApiVersion;

    const int used = xvid_decore(handle_, XVID_DEC_DECODE, &frame, &stats);
    if (used < 0) return Decoded::kRefused;
    if (stats.type == XVID_TYPE_VOL) {
      size_mismatch_ = stats.data.vol.width != width_ || stats.data.vol.height != height_;
      if (size_mismatch_) return Decoded::kRefused;
    } else if (stats.type > 0) {
      return size_mismatch_ ? Decoded::kRefused : Decoded::kPicture;
    } else if (HoldsVolStartCode(input + position, used < remaining ? used : remaining)) {
      // XviD read a stream header and did not accept it: a picture size
      // other than its own, or a layer it cannot decode.
      size_mismatch_ = true;
      return Decoded::kRefused;
    }
    if (used == 0 || used >= remaining) return size_mismatch_ ? Decoded::kRefused : Decoded::kNothing;
    position += used;
  }
}

bool Mpeg4Decoder::DecodeVideoFrame(const void* data, int32_t length, void* output, bool flip,
                                    int32_t postprocessing) {
  if (handle_ == nullptr) return false;
  if (length < 0 || (data == nullptr && length > 0) || output == nullptr) return false;
  const int32_t general = Mpeg4PostprocessingFlags(postprocessing);

  // Room for the frame and its zero padding, sizes in 64 bits.
  if (input_->Size() < static_cast<int64_t>(length) + kMpeg4InputPadding) {
    const int64_t grown = static_cast<int64_t>(length) + kMpeg4InputGrowth;
    if (grown > std::numeric_limits<int32_t>::max()) return false;
    input_->Resize(static_cast<int32_t>(grown));
  }
  uint8_t* input = input_->Data();
  if (input == nullptr) return false;
  if (length > 0) FastMemCopy(input, data, length);
  std::memset(input + length, 0, kMpeg4InputPadding);

  Mpeg4OutputPicture layout;
  if (!Mpeg4OutputFor(pixel_format_, width_, height_, &layout)) return false;
  uint8_t* scratch = scratch_->Data();
  if (scratch == nullptr) return false;
  uint8_t* picture = scratch + kMpeg4PictureOffset;
  const auto bytes = static_cast<int32_t>(layout.bytes);  // fits: checked at InitDecoder
  if (!scratch_cleared_) {
    std::memset(picture, 0, static_cast<size_t>(bytes));
    scratch_cleared_ = true;
  }

  int32_t colour_space = layout.colour_space;
  if (flip) colour_space |= XVID_CSP_VFLIP;
  const Decoded decoded = RunXvid(input, length, picture, colour_space,
                                  static_cast<int32_t>(layout.stride), general);
  if (decoded == Decoded::kRefused) return false;
  if (decoded == Decoded::kPicture) have_picture_ = true;
  // A frame without a picture of its own gives the previous one again; before
  // the first picture there is nothing to give.
  if (!have_picture_) return false;
  FastMemCopy(output, picture, bytes);
  return true;
}
