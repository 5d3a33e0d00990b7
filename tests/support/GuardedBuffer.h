// A buffer fenced by inaccessible pages, so that a library that reads or
// writes one byte outside it (uninstrumented code included) faults at once.
#ifndef PARVENIX_TESTS_SUPPORT_GUARDED_BUFFER_H
#define PARVENIX_TESTS_SUPPORT_GUARDED_BUFFER_H

#include <cstddef>
#include <cstdint>

class GuardedBuffer {
 public:
  // `size` bytes that end exactly at the page after them (or, with
  // `at_start`, begin exactly after the page before them).
  explicit GuardedBuffer(size_t size, bool at_start = false);
  ~GuardedBuffer();
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;

  uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  uint8_t* mapping_ = nullptr;
  size_t mapping_size_ = 0;
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

#endif
