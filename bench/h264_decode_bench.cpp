// H.264 decoding of a 1280x720 stream through PX_Decoder_DecodeVideoFrame,
// against libavcodec called directly in the same run:
//   I420:  the library  vs  libavcodec + a plane copy into one block;
//   BGR24: the library  vs  libavcodec + libswscale to bgr24.
// One iteration decodes one frame; the stream (made with x264 at start-up)
// repeats from its first, key frame.
//
// After the benchmarks, a paired run decodes the stream with both paths in
// step and prints each direct path's processor time over the library's:
// 1.00 is equal speed, above 1 the library is faster. Pairing frame by frame
// keeps the ratio steady on a busy machine, where separate runs drift apart.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
#include <x264.h>
}

#include "clip.h"
#include "parvenix.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFrames = 50;

std::vector<std::vector<uint8_t>> g_units;

// The clip through x264 (zero latency, one access unit per picture).
bool MakeStream() {
  x264_param_t param;
  if (x264_param_default_preset(&param, "veryfast", "zerolatency") < 0) return false;
  param.i_width = kWidth;
  param.i_height = kHeight;
  param.i_csp = X264_CSP_I420;
  param.i_fps_num = 25;
  param.i_fps_den = 1;
  param.b_annexb = 1;
  param.b_repeat_headers = 1;
  param.rc.i_rc_method = X264_RC_CRF;
  param.rc.f_rf_constant = 23;
  if (x264_param_apply_profile(&param, "high") < 0) return false;
  x264_t* encoder = x264_encoder_open(&param);
  if (encoder == nullptr) return false;
  std::vector<uint8_t> picture(px_clip_i420_bytes(kWidth, kHeight));
  x264_picture_t in, out;
  x264_picture_init(&in);
  in.img.i_csp = X264_CSP_I420;
  in.img.i_plane = 3;
  in.img.plane[0] = picture.data();
  in.img.plane[1] = picture.data() + kWidth * kHeight;
  in.img.plane[2] = in.img.plane[1] + kWidth * kHeight / 4;
  in.img.i_stride[0] = kWidth;
  in.img.i_stride[1] = in.img.i_stride[2] = kWidth / 2;
  for (int i = 0; i < kFrames; ++i) {
    px_clip_frame_i420(picture.data(), kWidth, kHeight, i);
    in.i_pts = i;
    x264_nal_t* nals;
    int count;
    const int bytes = x264_encoder_encode(encoder, &nals, &count, &in, &out);
    if (bytes > 0) g_units.emplace_back(nals[0].p_payload, nals[0].p_payload + bytes);
  }
  x264_encoder_close(encoder);
  return g_units.size() == static_cast<size_t>(kFrames);
}

struct Output {
  explicit Output(size_t bytes) : storage(bytes + 64) {
    const uintptr_t base = reinterpret_cast<uintptr_t>(storage.data());
    data = storage.data() + (64 - base % 64) % 64;
  }
  std::vector<uint8_t> storage;
  uint8_t* data;
};

size_t PictureBytes(int32_t format) {
  return format == PX_PIXEL_I420 ? kWidth * kHeight * 3 / 2 : kWidth * kHeight * 3;
}

// The library's decoder writing `format`.
class LibraryPath {
 public:
  explicit LibraryPath(int32_t format) : output_(PictureBytes(format)) {
    decoder_ = PX_CreateObject(PX_CODEC_H264_DECODER, 0);
    if (decoder_ != nullptr &&
        !PX_Decoder_InitDecoder(decoder_, PX_CODEC_H264_DECODER, kWidth, kHeight, format)) {
      PX_DestroyObject(decoder_, PX_CODEC_H264_DECODER);
      decoder_ = nullptr;
    }
  }
  ~LibraryPath() {
    if (decoder_ == nullptr) return;
    PX_Decoder_ExitDecoder(decoder_, PX_CODEC_H264_DECODER);
    PX_DestroyObject(decoder_, PX_CODEC_H264_DECODER);
  }
  bool ok() const { return decoder_ != nullptr; }
  bool Frame(const std::vector<uint8_t>& unit) {
    return PX_Decoder_DecodeVideoFrame(decoder_, PX_CODEC_H264_DECODER, unit.data(),
                     static_cast<int32_t>(unit.size()), output_.data, false, 0);
  }

 private:
  void* decoder_ = nullptr;
  Output output_;
};

// libavcodec as an application calls it, with its default (one) thread, then
// the planes copied into one block or converted to bgr24 by libswscale.
class DirectPath {
 public:
  explicit DirectPath(int32_t format) : format_(format), output_(PictureBytes(format)) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    context_ = avcodec_alloc_context3(codec);
    if (avcodec_open2(context_, codec, nullptr) < 0) avcodec_free_context(&context_);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (format == PX_PIXEL_BGR24)
      scaler_ = sws_getContext(kWidth, kHeight, AV_PIX_FMT_YUV420P, kWidth, kHeight,
                               AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
  }
  ~DirectPath() {
    sws_freeContext(scaler_);
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&context_);
  }
  bool ok() const { return context_ != nullptr && (format_ != PX_PIXEL_BGR24 || scaler_ != nullptr); }
  bool Frame(const std::vector<uint8_t>& unit) {
    av_frame_unref(frame_);
    packet_->data = const_cast<uint8_t*>(unit.data());
    packet_->size = static_cast<int>(unit.size());
    if (avcodec_send_packet(context_, packet_) < 0 || avcodec_receive_frame(context_, frame_) < 0)
      return false;
    if (format_ == PX_PIXEL_BGR24) {
      uint8_t* const planes[1] = {output_.data};
      const int steps[1] = {kWidth * 3};
      sws_scale(scaler_, frame_->data, frame_->linesize, 0, kHeight, planes, steps);
      return true;
    }
    uint8_t* to = output_.data;
    for (int plane = 0; plane < 3; ++plane) {
      const int w = plane == 0 ? kWidth : kWidth / 2, h = plane == 0 ? kHeight : kHeight / 2;
      for (int row = 0; row < h; ++row, to += w)
        std::memcpy(to, frame_->data[plane] + row * frame_->linesize[plane], w);
    }
    return true;
  }

 private:
  int32_t format_;
  Output output_;
  AVCodecContext* context_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* scaler_ = nullptr;
};

template <class Path>
void Decode(benchmark::State& state, int32_t format) {
  Path path(format);
  if (!path.ok()) return state.SkipWithError("open failed");
  size_t next = 0, pictures = 0;
  for (auto _ : state) {
    pictures += path.Frame(g_units[next]);
    next = (next + 1) % g_units.size();
    benchmark::ClobberMemory();
  }
  if (pictures != static_cast<size_t>(state.iterations())) state.SkipWithError("frame failed");
}

double ThreadSeconds() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Both paths decode the stream in step, frame by frame, taking turns at going
// first, so that both see the same processor state; each one's processor time
// is summed. Returns false when a frame failed.
bool Paired(int32_t format, int passes, double* library_ms, double* direct_ms) {
  LibraryPath library(format);
  DirectPath direct(format);
  if (!library.ok() || !direct.ok()) return false;
  double library_s = 0, direct_s = 0;
  size_t frames = 0;
  for (int pass = 0; pass < passes; ++pass) {
    for (const std::vector<uint8_t>& unit : g_units) {
      const bool library_first = (frames++ & 1) == 0;
      for (int turn = 0; turn < 2; ++turn) {
        const double start = ThreadSeconds();
        const bool ok = (turn == 0) == library_first ? library.Frame(unit) : direct.Frame(unit);
        const double spent = ThreadSeconds() - start;
        if (!ok) return false;
        ((turn == 0) == library_first ? library_s : direct_s) += spent;
      }
    }
  }
  *library_ms = 1e3 * library_s / static_cast<double>(frames);
  *direct_ms = 1e3 * direct_s / static_cast<double>(frames);
  return true;
}

void PrintPairedRatios(int passes) {
  std::printf("\nPaired run, %d passes of %zu frames: processor time per frame\n", passes,
              g_units.size());
  std::printf("%-7s %12s %12s %15s %9s\n", "output", "library ms", "direct ms",
              "direct/library", "target");
  const struct {
    const char* name;
    int32_t format;
    const char* target;
  } rows[] = {{"I420", PX_PIXEL_I420, ">= 0.97"}, {"BGR24", PX_PIXEL_BGR24, ">= 1.00"}};
  for (const auto& row : rows) {
    double library_ms = 0, direct_ms = 0;
    if (!Paired(row.format, passes, &library_ms, &direct_ms)) {
      std::printf("%-7s failed\n", row.name);
      continue;
    }
    std::printf("%-7s %12.3f %12.3f %15.3f %9s\n", row.name, library_ms, direct_ms,
                direct_ms / library_ms, row.target);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // --paired_passes=N: passes over the stream of the paired run (default 4).
  int passes = 4;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--paired_passes=", 16) == 0) {
      passes = std::atoi(argv[i] + 16);
      for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      --i;
    }
  }
  benchmark::Initialize(&argc, argv);
  if (!MakeStream()) {
    std::fprintf(stderr, "bench_h264_decode: x264 could not make the stream\n");
    return 1;
  }
  benchmark::RegisterBenchmark("Library/I420", Decode<LibraryPath>, PX_PIXEL_I420);
  benchmark::RegisterBenchmark("Direct/I420_plane_copy", Decode<DirectPath>, PX_PIXEL_I420);
  benchmark::RegisterBenchmark("Library/BGR24", Decode<LibraryPath>, PX_PIXEL_BGR24);
  benchmark::RegisterBenchmark("Direct/BGR24_swscale", Decode<DirectPath>, PX_PIXEL_BGR24);
  benchmark::RunSpecifiedBenchmarks();
  if (passes > 0) PrintPairedRatios(passes);
  benchmark::Shutdown();
  return 0;
}
