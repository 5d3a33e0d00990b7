// Stub until the libavcodec adapter lands.
#include "H264Decoder/H264Decoder.h"

H264Decoder::H264Decoder() = default;
H264Decoder::~H264Decoder() = default;
bool H264Decoder::InitDecoder(int32_t, int32_t, int32_t) { return false; }
void H264Decoder::ExitDecoder() {}
bool H264Decoder::DecodeVideoFrame(const void*, int32_t, void*, bool, int32_t) { return false; }
