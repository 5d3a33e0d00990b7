// A heap buffer whose usable start lies on a 32-byte boundary, allocated on
// first use; a change of size drops the memory and its contents.
#ifndef PARVENIX_LIBRARY_ALIGNED_BUFFER_H
#define PARVENIX_LIBRARY_ALIGNED_BUFFER_H

#include <cstdint>

class AlignedBuffer {
 public:
  explicit AlignedBuffer(int32_t size);
  ~AlignedBuffer();
  AlignedBuffer(const AlignedBuffer&) = delete;
  AlignedBuffer& operator=(const AlignedBuffer&) = delete;

  // The aligned start; allocates when there is no memory yet. Null for a size
  // of 0 or less, or when the allocation fails (the next call tries again).
  uint8_t* Data();
  // Another size releases the memory; the same size keeps it and its contents.
  void Resize(int32_t size);
  int32_t Size() const { return size_; }
  // Releases the memory and keeps the size.
  void Free();

 private:
  uint8_t* raw_ = nullptr;
  uint8_t* aligned_ = nullptr;
  int32_t size_;
};

#endif
