// PX_DecodeJPEG on damaged files, for the mutation runner under Windows: the
// size call, then every pixel format, row order and method into a picture
// that ends flush against an inaccessible page, so that a byte written past
// the picture faults; and once with one byte too little room, which must be
// refused. (The libFuzzer target of the Linux build picks one decode per
// input and silences standard error in a way only glibc allows.)
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "parvenix.h"

namespace {

// A header may claim up to 65500 x 65500 pixels; larger pictures are not
// decoded, so that a few bytes cannot exhaust the memory.
constexpr uint64_t kMaxPictureBytes = 16u << 20;

class FencedPicture {
 public:
  explicit FencedPicture(size_t bytes) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const size_t page = info.dwPageSize;
    span_ = (bytes + page - 1) / page * page + page;
    base_ = static_cast<uint8_t*>(VirtualAlloc(nullptr, span_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD previous;
    if (base_ == nullptr || !VirtualProtect(base_ + span_ - page, page, PAGE_NOACCESS, &previous))
      std::abort();
    data_ = base_ + span_ - page - bytes;
  }
  ~FencedPicture() { VirtualFree(base_, 0, MEM_RELEASE); }
  FencedPicture(const FencedPicture&) = delete;
  FencedPicture& operator=(const FencedPicture&) = delete;
  uint8_t* data() const { return data_; }

 private:
  uint8_t* base_;
  uint8_t* data_;
  size_t span_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > INT32_MAX) return 0;
  const auto length = static_cast<int32_t>(size);
  int32_t width = -1, height = -1;
  if (!PX_DecodeJPEG(data, length, PX_PIXEL_BGR24, nullptr, 0, &width, &height, false, 1)) return 0;
  if (width <= 0 || height <= 0) std::abort();
  const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 3;
  if (bytes > kMaxPictureBytes) return 0;
  const auto room = static_cast<int32_t>(bytes);
  FencedPicture picture(static_cast<size_t>(bytes));
  unsigned sum = 0;
  for (int32_t format : {PX_PIXEL_BGR24, PX_PIXEL_YCBCR444}) {
    for (bool bottom_up : {false, true}) {
      for (int32_t accurate : {0, 1}) {
        if (PX_DecodeJPEG(data, length, format, picture.data(), room, &width, &height, bottom_up,
                          accurate)) {
          // Every output byte is read, as a host would.
          for (uint64_t i = 0; i < bytes; ++i) sum += picture.data()[i];
        }
      }
    }
  }
  if (PX_DecodeJPEG(data, length, PX_PIXEL_BGR24, picture.data() + 1, room - 1, &width, &height,
                    false, 0))
    std::abort();  // one byte too little room is refused
  volatile unsigned sink = sum;
  (void)sink;
  return 0;
}
