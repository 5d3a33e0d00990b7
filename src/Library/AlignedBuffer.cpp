/*
 * Hands out 32-byte aligned memory on demand: Data allocates, while Resize and Free only drop what
 * is held.
 */
#include "Library/AlignedBuffer.h"

#include <cstddef>
#include <cstdint>

#include "Library/Allocation.h"

namespace {
constexpr uintptr_t kAlignment = 32;
}

AlignedBuffer::AlignedBuffer(int32_t size) : size_(size) {}

AlignedBuffer::~AlignedBuffer() {
  Free();
  size_ = 0;
}

uint8_t* AlignedBuffer::Data() {
  if (raw_ == nullptr && size_ > 0) {
    raw_ = static_cast<uint8_t*>(LibraryAllocate(static_cast<size_t>(size_) + (kAlignment - 1)));
    if (raw_ != nullptr) {
      const uintptr_t start = reinterpret_cast<uintptr_t>(raw_);
      // A start with remainder 8 moves up 24 bytes; the outer modulo turns 32 into 0 for an
      // aligned start, within the 31 spare bytes.
      aligned_ = raw_ + ((kAlignment - (start % kAlignment)) % kAlignment);
    }
  }
  return aligned_;
}

void AlignedBuffer::Resize(int32_t size) {
  if (size == size_) return;
  Free();
  size_ = size;
}

void AlignedBuffer::Free() {
  LibraryFree(raw_);
  raw_ = nullptr;
  aligned_ = nullptr;
}
