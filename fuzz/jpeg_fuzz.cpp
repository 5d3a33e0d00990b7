// PX_DecodeJPEG on arbitrary bytes: the size call first, then one decode whose
// pixel format, method, row order and output size follow from the input's
// length, so that the corpus covers every path.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "parvenix.h"

// A header may claim up to 65500 x 65500 pixels; larger pictures are not
// decoded here so that a few bytes cannot make the target run out of memory.
constexpr uint64_t kMaxPictureBytes = 16u << 20;

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  // Nearly every damaged input makes the decoder and the JPEG library write a
  // line to standard error; keep them out of the fuzzer's log. Sanitizer
  // reports and libFuzzer's own output do not go through this stream.
  if (FILE* null = std::fopen("/dev/null", "w")) stderr = null;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > INT32_MAX) return 0;
  const auto length = static_cast<int32_t>(size);
  int32_t width = -1, height = -1;
  const int32_t format = (size & 1) != 0 ? PX_PIXEL_YCBCR444 : PX_PIXEL_BGR24;
  if (!PX_DecodeJPEG(data, length, format, nullptr, 0, &width, &height, false, 1)) return 0;
  if (width <= 0 || height <= 0) __builtin_trap();
  const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 3;
  if (bytes > kMaxPictureBytes) return 0;

  std::vector<uint8_t> output(bytes + 1);
  const int32_t accurate = (size & 2) != 0 ? 1 : 0;
  const bool bottom_up = (size & 4) != 0;
  // Now and then one byte short: refused, with nothing written.
  const int32_t room = static_cast<int32_t>(bytes) - ((size & 24) == 24 ? 1 : 0);
  const bool decoded = PX_DecodeJPEG(data, length, format, output.data(), room, &width, &height,
                                     bottom_up, accurate);
  if (decoded && room < static_cast<int32_t>(bytes)) __builtin_trap();
  // Every output byte is read, as a host would.
  unsigned sum = 0;
  for (uint8_t byte : output) sum += byte;
  if (output[bytes] != 0) __builtin_trap();  // nothing past the picture
  volatile unsigned sink = sum;
  (void)sink;
  return 0;
}
