// Stub until the XviD decoder adapter lands.
#include "codec_service/Mpeg4Decoder.h"

Mpeg4Decoder::Mpeg4Decoder() = default;
Mpeg4Decoder::~Mpeg4Decoder() = default;
bool Mpeg4Decoder::InitDecoder(int32_t, int32_t, int32_t) { return false; }
void Mpeg4Decoder::ExitDecoder() {}
bool Mpeg4Decoder::DecodeVideoFrame(const void*, int32_t, void*, bool, int32_t) { return false; }
