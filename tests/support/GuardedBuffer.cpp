/*
 * Maps whole pages with an inaccessible one on either side and sets the data against one of these
 * fences.
 */
#include "support/GuardedBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

GuardedBuffer::GuardedBuffer(size_t size, bool at_start) : size_(size) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // With 4096-byte pages, size 5000 gives a span of 8192; data ending at the rear fence starts
  // 3192 bytes into it.
  const size_t span = (size + page - 1) / page * page;
  mapping_size_ = span + 2 * page;
  void* mapping = mmap(nullptr, mapping_size_, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) std::abort();
  mapping_ = static_cast<uint8_t*>(mapping);
  if (mprotect(mapping_, page, PROT_NONE) != 0 ||
      mprotect(mapping_ + page + span, page, PROT_NONE) != 0)
    std::abort();
  data_ = at_start ? mapping_ + page : mapping_ + page + span - size;
}

GuardedBuffer::~GuardedBuffer() { munmap(mapping_, mapping_size_); }
