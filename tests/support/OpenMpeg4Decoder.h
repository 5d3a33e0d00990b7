// An MPEG-4 decoder object of the exported interface, opened at construction
// and closed and destroyed at the end.
#ifndef PARVENIX_TESTS_SUPPORT_OPEN_MPEG4_DECODER_H
#define PARVENIX_TESTS_SUPPORT_OPEN_MPEG4_DECODER_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "codec_service/Mpeg4Decoder.h"
#include "parvenix.h"

// Ties a decoder's create, init, exit and destroy calls to one scope. The constructor does not
// throw when opening fails, so a test checks opened() before it decodes. Copying is deleted
// because two owners would destroy the same object twice.
class OpenMpeg4Decoder {
 public:
  OpenMpeg4Decoder(int32_t width, int32_t height, int32_t format)
      : object_(PX_CreateObject(PX_CODEC_MPEG4_DECODER, 0)) {
    opened_ = PX_Decoder_InitDecoder(object_, PX_CODEC_MPEG4_DECODER, width, height, format);
  }
  // Exit comes before destroy, since it still needs the object.
  ~OpenMpeg4Decoder() {
    PX_Decoder_ExitDecoder(object_, PX_CODEC_MPEG4_DECODER);
    PX_DestroyObject(object_, PX_CODEC_MPEG4_DECODER);
  }
  OpenMpeg4Decoder(const OpenMpeg4Decoder&) = delete;
  OpenMpeg4Decoder& operator=(const OpenMpeg4Decoder&) = delete;

  bool opened() const { return opened_; }
  void* object() const { return object_; }
  // Holds only while the handle from PX_CreateObject is the address of the Mpeg4Decoder itself; a
  // void pointer carries no type to adjust or check it by.
  Mpeg4Decoder* decoder() const { return static_cast<Mpeg4Decoder*>(object_); }

  bool Decode(const void* data, int32_t length, uint8_t* output, bool flip = false,
              int32_t postprocessing = 0) const {
    return PX_Decoder_DecodeVideoFrame(object_, PX_CODEC_MPEG4_DECODER, data, length, output,
                                       flip, postprocessing);
  }
  bool Decode(const std::vector<uint8_t>& frame, uint8_t* output, bool flip = false,
              int32_t postprocessing = 0) const {
    return Decode(frame.data(), static_cast<int32_t>(frame.size()), output, flip, postprocessing);
  }

 private:
  void* object_;
  bool opened_ = false;
};

#endif
