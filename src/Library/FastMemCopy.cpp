// Provisional: replaced by the kernel table filled at load.
#include "Library/FastMemCopy.h"

#include <cstring>

void* FastMemCopy(void* destination, const void* source, int32_t count) {
  return std::memcpy(destination, source, static_cast<size_t>(count));
}
