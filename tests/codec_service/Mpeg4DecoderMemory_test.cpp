// Memory that cannot be had: the decoder's buffer objects or their memory.
// This program replaces the allocation functions, so that one chosen
// allocation fails; every call then fails cleanly and nothing is written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "Library/AlignedBuffer.h"
#include "codec_service/Mpeg4Decoder.h"
#include "parvenix.h"
#include "support/Files.h"
#include "support/Mpeg4Frames.h"
#include "support/TempDir.h"

namespace {

// The next non-throwing allocation of `fail_size` bytes, after `fail_skip`
// more of that size, returns null.
size_t fail_size = 0;
int fail_skip = 0;

void* Allocate(size_t bytes) { return std::malloc(bytes != 0 ? bytes : 1); }

void* AllocateOrFail(size_t bytes) {
  if (fail_size != 0 && bytes == fail_size) {
    if (fail_skip-- == 0) {
      fail_size = 0;
      return nullptr;
    }
  }
  return Allocate(bytes);
}

}  // namespace

// Every form goes to malloc and free, so that all of them match each other.
void* operator new(size_t bytes) {
  void* p = Allocate(bytes);
  if (p == nullptr) std::abort();
  return p;
}
void* operator new[](size_t bytes) { return operator new(bytes); }
void* operator new(size_t bytes, const std::nothrow_t&) noexcept { return AllocateOrFail(bytes); }
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept { return AllocateOrFail(bytes); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

class Mpeg4DecoderMemory : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    TempDir dir;
    if (FfmpegEncodeMpeg4(ClipI420(64, 48, 2), 64, 48, "mpeg4", "-q:v 4", dir.File("s.m4v")))
      frames_ = SplitMpeg4Frames(ReadFileBytes(dir.File("s.m4v")));
  }
  void SetUp() override { ASSERT_EQ(frames_.size(), 2u); }
  void TearDown() override { fail_size = 0; }
  static bool Decode(void* object, const std::vector<uint8_t>& frame, uint8_t* output) {
    return PX_Decoder_DecodeVideoFrame(object, PX_CODEC_MPEG4_DECODER, frame.data(),
                                       static_cast<int32_t>(frame.size()), output, false, 0);
  }
  static std::vector<std::vector<uint8_t>> frames_;
};

std::vector<std::vector<uint8_t>> Mpeg4DecoderMemory::frames_;

TEST_F(Mpeg4DecoderMemory, MissingBufferObjectRefusesInit) {
  // The constructor makes the input buffer object, then the scratch's.
  for (int which : {0, 1}) {
    fail_size = sizeof(AlignedBuffer);
    fail_skip = which;
    void* object = PX_CreateObject(PX_CODEC_MPEG4_DECODER, 0);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(fail_size, 0u) << "the buffer object was not asked for";
    EXPECT_FALSE(PX_Decoder_InitDecoder(object, PX_CODEC_MPEG4_DECODER, 64, 48, PX_PIXEL_I420));
    std::vector<uint8_t> output(64 * 48 * 3 / 2, 0x5a);
    EXPECT_FALSE(Decode(object, frames_[0], output.data()));
    EXPECT_EQ(static_cast<Mpeg4Decoder*>(object)->InputBufferSize(), 0);
    PX_Decoder_ExitDecoder(object, PX_CODEC_MPEG4_DECODER);
    PX_DestroyObject(object, PX_CODEC_MPEG4_DECODER);
    EXPECT_EQ(output, std::vector<uint8_t>(64 * 48 * 3 / 2, 0x5a));
  }
}

TEST_F(Mpeg4DecoderMemory, MissingBufferMemoryFailsTheFrameAndTheNextTriesAgain) {
  // The memory of a buffer is its size plus 31 bytes for the alignment.
  const size_t input_memory = frames_[0].size() + kMpeg4InputGrowth + 31;
  const size_t scratch_memory = static_cast<size_t>(kMpeg4ScratchBytes) + 31;
  for (size_t memory : {input_memory, scratch_memory}) {
    void* object = PX_CreateObject(PX_CODEC_MPEG4_DECODER, 0);
    ASSERT_TRUE(PX_Decoder_InitDecoder(object, PX_CODEC_MPEG4_DECODER, 64, 48, PX_PIXEL_I420));
    const std::vector<uint8_t> untouched(64 * 48 * 3 / 2, 0x5a);
    std::vector<uint8_t> output = untouched;
    fail_size = memory;
    fail_skip = 0;
    EXPECT_FALSE(Decode(object, frames_[0], output.data())) << memory;
    EXPECT_EQ(fail_size, 0u) << "no allocation of " << memory << " bytes";
    EXPECT_EQ(output, untouched);
    EXPECT_TRUE(Decode(object, frames_[0], output.data())) << memory;
    EXPECT_TRUE(Decode(object, frames_[1], output.data())) << memory;
    PX_Decoder_ExitDecoder(object, PX_CODEC_MPEG4_DECODER);
    PX_DestroyObject(object, PX_CODEC_MPEG4_DECODER);
  }
}

}  // namespace
