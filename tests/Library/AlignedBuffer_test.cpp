// The 32-byte aligned buffer: memory on first use, kept until the size changes.
#include "Library/AlignedBuffer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Drives the buffer through its life: Data() hands out a block, Free() or a Resize() to another
// size ends it, and a later Data() hands out a new one. A size of zero or below stands for no
// memory, so Data() gives null there. The tests judge a block by its start, whose address must be
// a multiple of 32, and by writing its full size.
bool Aligned32(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer) % 32 == 0; }

TEST(AlignedBuffer, NoMemoryForSizeZeroOrBelow) {
  for (int32_t size : {0, -1, -32, INT32_MIN}) {
    SCOPED_TRACE(size);
    AlignedBuffer buffer(size);
    EXPECT_EQ(buffer.Data(), nullptr);
    // Asked twice, so that a null from the first call is seen to leave the buffer in a state that
    // still gives null.
    EXPECT_EQ(buffer.Data(), nullptr);
    EXPECT_EQ(buffer.Size(), size);
    buffer.Free();
    EXPECT_EQ(buffer.Data(), nullptr);
  }
}

TEST(AlignedBuffer, StartIsAlignedAndTheWholeSizeIsUsable) {
  for (int32_t size : {1, 31, 32, 33, 100, 4096, 1 << 20}) {
    SCOPED_TRACE(size);
    AlignedBuffer buffer(size);
    uint8_t* data = buffer.Data();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(Aligned32(data));
    // Under the address sanitizer a write past the block would be reported.
    std::memset(data, 0x5A, static_cast<size_t>(size));
    EXPECT_EQ(data[size - 1], 0x5A);
  }
}

TEST(AlignedBuffer, SecondCallKeepsPointerAndContents) {
  AlignedBuffer buffer(64);
  uint8_t* first = buffer.Data();
  ASSERT_NE(first, nullptr);
  for (int i = 0; i < 64; ++i) first[i] = static_cast<uint8_t>(i);
  EXPECT_EQ(buffer.Data(), first);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(first[i], i);
}

TEST(AlignedBuffer, ResizeToTheSameSizeKeepsTheMemory) {
  AlignedBuffer buffer(100);
  uint8_t* data = buffer.Data();
  std::memset(data, 0x11, 100);
  buffer.Resize(100);
  EXPECT_EQ(buffer.Data(), data);
  EXPECT_EQ(data[99], 0x11);
}

TEST(AlignedBuffer, ResizeToAnotherSizeDropsTheMemory) {
  for (int32_t new_size : {50, 5000, 0, -3}) {
    SCOPED_TRACE(new_size);
    // A new buffer for each pass, so every new size starts from an allocated 100-byte block.
    AlignedBuffer buffer(100);
    ASSERT_NE(buffer.Data(), nullptr);
    buffer.Resize(new_size);
    EXPECT_EQ(buffer.Size(), new_size);
    uint8_t* data = buffer.Data();
    if (new_size <= 0) {
      EXPECT_EQ(data, nullptr);
      continue;
    }
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(Aligned32(data));
    // Writing the whole new size matters most for 5000, which would run far past a block still
    // sized for 100.
    std::memset(data, 0x22, static_cast<size_t>(new_size));
  }
  // From no memory to some.
  AlignedBuffer empty(0);
  EXPECT_EQ(empty.Data(), nullptr);
  empty.Resize(40);
  ASSERT_NE(empty.Data(), nullptr);
  std::memset(empty.Data(), 0, 40);
}

TEST(AlignedBuffer, FreeKeepsTheSizeAndTheNextDataAllocatesAgain) {
  AlignedBuffer buffer(256);
  ASSERT_NE(buffer.Data(), nullptr);
  buffer.Free();
  EXPECT_EQ(buffer.Size(), 256);
  buffer.Free();  // a second release has nothing to do
  uint8_t* again = buffer.Data();
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(Aligned32(again));
  std::memset(again, 0x33, 256);
}

TEST(AlignedBuffer, OwnersCreateAndDestroyItOnTheHeap) {
  // The nothrow form yields null on failure instead of throwing, so the next check can report it.
  std::unique_ptr<AlignedBuffer> buffer(new (std::nothrow) AlignedBuffer(1000));
  ASSERT_NE(buffer, nullptr);
  std::memset(buffer->Data(), 1, 1000);
  buffer.reset();  // releases the block; the leak checker would see it otherwise
}

}  // namespace
