// MPEG-4 decoding of a 1280x720 stream, one frame per call, into I420 and
// BGR24: through the exported functions, through xvid_decore called directly
// (the picture written straight into the host's buffer), and through
// libavcodec's own MPEG-4 decoder (planes copied out for I420, libswscale for
// BGR24). All three decode the same frames in the same run; a table of
// ratios follows the results.
#include <benchmark/benchmark.h>
#include <xvid.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "clip.h"
#include "codec_service/XvidGlobal.h"
#include "parvenix.h"
#include "RatioTableMain.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFrames = 48;
constexpr int kKeyInterval = 24;

// The clip encoded once with XviD itself: a fixed quantiser, no B-frames, so
// that every frame yields its picture in its own call. The first frame of
// each key interval carries the stream headers, as the first does.
const std::vector<std::vector<uint8_t>>& Frames() {
  static const std::vector<std::vector<uint8_t>> frames = [] {
    std::vector<std::vector<uint8_t>> out;
    InitXvidOnce();
    xvid_enc_create_t create{};
    create.version = XVID_VERSION;
    create.profile = XVID_PROFILE_S_L0;
    create.width = kWidth;
    create.height = kHeight;
    create.fincr = 1;
    create.fbase = 25;
    create.max_key_interval = kKeyInterval;
    if (xvid_encore(nullptr, XVID_ENC_CREATE, &create, nullptr) != 0) return out;
    std::vector<uint8_t> picture(px_clip_i420_bytes(kWidth, kHeight));
    std::vector<uint8_t> bitstream(static_cast<size_t>(kWidth) * kHeight * 3);
    for (int i = 0; i < kFrames; ++i) {
      px_clip_frame_i420(picture.data(), kWidth, kHeight, i);
      xvid_enc_frame_t frame{};
      frame.version = XVID_VERSION;
      frame.input.csp = XVID_CSP_I420;
      frame.input.plane[0] = picture.data();
      frame.input.stride[0] = kWidth;
      frame.vop_flags = XVID_VOP_HALFPEL | XVID_VOP_INTER4V;
      frame.motion = XVID_ME_ADVANCEDDIAMOND16 | XVID_ME_HALFPELREFINE16;
      frame.type = XVID_TYPE_AUTO;
      frame.quant = 4;
      frame.bitstream = bitstream.data();
      frame.length = static_cast<int>(bitstream.size());
      const int written = xvid_encore(create.handle, XVID_ENC_ENCODE, &frame, nullptr);
      if (written <= 0) break;
      out.emplace_back(bitstream.begin(), bitstream.begin() + written);
    }
    xvid_encore(create.handle, XVID_ENC_DESTROY, nullptr, nullptr);
    return out;
  }();
  return frames;
}

size_t PictureBytes(int32_t format) {
  return format == PX_PIXEL_BGR24 ? static_cast<size_t>(kWidth) * kHeight * 3
                                  : static_cast<size_t>(kWidth) * kHeight * 3 / 2;
}

// The three ways to decode one frame into the host's picture buffer. After
// the last frame the stream starts again at the first, which carries the
// headers and a key picture.
class ParvenixDecoder {
 public:
  explicit ParvenixDecoder(int32_t format) : object_(PX_CreateObject(PX_CODEC_MPEG4_DECODER, 0)) {
    ok_ = PX_Decoder_InitDecoder(object_, PX_CODEC_MPEG4_DECODER, kWidth, kHeight, format);
  }
  ~ParvenixDecoder() {
    PX_Decoder_ExitDecoder(object_, PX_CODEC_MPEG4_DECODER);
    PX_DestroyObject(object_, PX_CODEC_MPEG4_DECODER);
  }
  bool ok() const { return ok_; }
  bool Decode(const std::vector<uint8_t>& frame, uint8_t* output) {
    return PX_Decoder_DecodeVideoFrame(object_, PX_CODEC_MPEG4_DECODER, frame.data(),
                                       static_cast<int32_t>(frame.size()), output, false, 0);
  }

 private:
  void* object_;
  bool ok_ = false;
};

class XvidDecoder {
 public:
  explicit XvidDecoder(int32_t format) : format_(format) {
    InitXvidOnce();
    xvid_dec_create_t create{};
    create.version = XVID_VERSION;
    create.width = kWidth;
    create.height = kHeight;
    if (xvid_decore(nullptr, XVID_DEC_CREATE, &create, nullptr) == 0) handle_ = create.handle;
  }
  ~XvidDecoder() {
    if (handle_ != nullptr) xvid_decore(handle_, XVID_DEC_DESTROY, nullptr, nullptr);
  }
  bool ok() const { return handle_ != nullptr; }
  // Straight into the host's buffer; the caller's frame is read in place.
  bool Decode(const std::vector<uint8_t>& frame, uint8_t* output) {
    xvid_dec_frame_t decode{};
    decode.version = XVID_VERSION;
    decode.bitstream = const_cast<uint8_t*>(frame.data());
    decode.length = static_cast<int>(frame.size());
    decode.output.csp = format_ == PX_PIXEL_BGR24 ? XVID_CSP_BGR : XVID_CSP_I420;
    decode.output.plane[0] = output;
    decode.output.stride[0] = format_ == PX_PIXEL_BGR24 ? 3 * kWidth : kWidth;
    return xvid_decore(handle_, XVID_DEC_DECODE, &decode, nullptr) >= 0;
  }

 private:
  int32_t format_;
  void* handle_ = nullptr;
};

class LibavcodecDecoder {
 public:
  explicit LibavcodecDecoder(int32_t format) : format_(format) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG4);
    if (codec == nullptr || (context_ = avcodec_alloc_context3(codec)) == nullptr) return;
    context_->thread_count = 1;  // one picture out of every call, like the others
    context_->width = kWidth;
    context_->height = kHeight;
    if (avcodec_open2(context_, codec, nullptr) < 0) return;
    packet_ = av_packet_alloc();
    picture_ = av_frame_alloc();
    // libavcodec wants zero padding behind each packet: the frames are padded up front.
    for (const auto& frame : Frames()) {
      padded_.emplace_back(frame);
      padded_.back().resize(frame.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    }
  }
  ~LibavcodecDecoder() {
    sws_freeContext(scaler_);
    av_frame_free(&picture_);
    av_packet_free(&packet_);
    avcodec_free_context(&context_);
  }
  bool ok() const { return packet_ != nullptr && picture_ != nullptr; }
  bool Decode(size_t index, uint8_t* output) {
    packet_->data = padded_[index].data();
    packet_->size = static_cast<int>(Frames()[index].size());
    if (avcodec_send_packet(context_, packet_) < 0 || avcodec_receive_frame(context_, picture_) < 0)
      return false;
    if (format_ == PX_PIXEL_BGR24) {
      if (scaler_ == nullptr)
        scaler_ = sws_getContext(kWidth, kHeight, static_cast<AVPixelFormat>(picture_->format),
                                 kWidth, kHeight, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr,
                                 nullptr, nullptr);
      uint8_t* planes[1] = {output};
      const int strides[1] = {3 * kWidth};
      sws_scale(scaler_, picture_->data, picture_->linesize, 0, kHeight, planes, strides);
      return true;
    }
    for (int plane = 0; plane < 3; ++plane) {
      const int w = plane == 0 ? kWidth : kWidth / 2, h = plane == 0 ? kHeight : kHeight / 2;
      for (int y = 0; y < h; ++y, output += w)
        std::memcpy(output, picture_->data[plane] + static_cast<ptrdiff_t>(y) * picture_->linesize[plane],
                    static_cast<size_t>(w));
    }
    return true;
  }

 private:
  int32_t format_;
  AVCodecContext* context_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* picture_ = nullptr;
  SwsContext* scaler_ = nullptr;
  std::vector<std::vector<uint8_t>> padded_;
};

double ThreadSeconds() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// One way alone, as the framework times it.
template <typename Decoder>
void DecodeAlone(benchmark::State& state, int32_t format) {
  if (Frames().size() != kFrames) return state.SkipWithError("no stream");
  Decoder decoder(format);
  if (!decoder.ok()) return state.SkipWithError("open failed");
  std::vector<uint8_t> output(PictureBytes(format));
  size_t n = 0;
  for (auto _ : state) {
    const size_t index = n++ % kFrames;
    bool decoded;
    if constexpr (std::is_same_v<Decoder, LibavcodecDecoder>)
      decoded = decoder.Decode(index, output.data());
    else
      decoded = decoder.Decode(Frames()[index], output.data());
    if (!decoded) return state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(output.data());
  }
  state.SetItemsProcessed(state.iterations());
}

// The three ways in turn on every frame, each timed by this thread's CPU
// time, so that a busy machine slows all three alike. For each frame of the
// stream the fastest of the rounds counts: the ratios compare like with like.
void SideBySide(benchmark::State& state, int32_t format) {
  if (Frames().size() != kFrames) return state.SkipWithError("no stream");
  ParvenixDecoder parvenix(format);
  XvidDecoder xvid(format);
  LibavcodecDecoder libavcodec(format);
  if (!parvenix.ok() || !xvid.ok() || !libavcodec.ok()) return state.SkipWithError("open failed");
  std::vector<uint8_t> output(PictureBytes(format));
  std::vector<double> best[3];
  for (auto& b : best) b.assign(kFrames, 1e9);
  size_t n = 0;
  for (auto _ : state) {
    const size_t index = n % kFrames;
    for (int k = 0; k < 3; ++k) {
      const int way = static_cast<int>((k + n) % 3);  // rotate the order
      const double start = ThreadSeconds();
      const bool decoded = way == 0   ? parvenix.Decode(Frames()[index], output.data())
                           : way == 1 ? xvid.Decode(Frames()[index], output.data())
                                      : libavcodec.Decode(index, output.data());
      const double seconds = ThreadSeconds() - start;
      if (!decoded) return state.SkipWithError("decode failed");
      benchmark::DoNotOptimize(output.data());
      best[way][index] = std::min(best[way][index], seconds);
    }
    ++n;
  }
  if (n < kFrames) return;  // a smoke run: not every frame was timed
  double total[3] = {0, 0, 0};
  for (int way = 0; way < 3; ++way)
    for (double seconds : best[way]) total[way] += seconds / kFrames;
  state.counters["parvenix_ms"] = 1e3 * total[0];
  state.counters["xvid_direct_ms"] = 1e3 * total[1];
  state.counters["libavcodec_ms"] = 1e3 * total[2];
  state.counters["vs_xvid_direct"] = total[1] / total[0];
  state.counters["vs_libavcodec"] = total[2] / total[0];
}

void Parvenix(benchmark::State& state, int32_t format) { DecodeAlone<ParvenixDecoder>(state, format); }
void XvidDirect(benchmark::State& state, int32_t format) { DecodeAlone<XvidDecoder>(state, format); }
void Libavcodec(benchmark::State& state, int32_t format) { DecodeAlone<LibavcodecDecoder>(state, format); }

BENCHMARK_CAPTURE(Parvenix, I420, PX_PIXEL_I420)->Name("Decode720p/I420/parvenix");
BENCHMARK_CAPTURE(XvidDirect, I420, PX_PIXEL_I420)->Name("Decode720p/I420/xvid_direct");
BENCHMARK_CAPTURE(Libavcodec, I420, PX_PIXEL_I420)->Name("Decode720p/I420/libavcodec");
BENCHMARK_CAPTURE(Parvenix, BGR24, PX_PIXEL_BGR24)->Name("Decode720p/BGR24/parvenix");
BENCHMARK_CAPTURE(XvidDirect, BGR24, PX_PIXEL_BGR24)->Name("Decode720p/BGR24/xvid_direct");
BENCHMARK_CAPTURE(Libavcodec, BGR24, PX_PIXEL_BGR24)->Name("Decode720p/BGR24/libavcodec");

// Prints the side-by-side ratios once more, as a table, after the results.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const auto ratio = run.counters.find("vs_xvid_direct");
      if (run.error_occurred || ratio == run.counters.end()) continue;
      lines_.push_back({run.run_name.function_name, run.counters.at("parvenix_ms").value,
                        run.counters.at("xvid_direct_ms").value,
                        run.counters.at("libavcodec_ms").value, ratio->second.value,
                        run.counters.at("vs_libavcodec").value});
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    if (lines_.empty()) return;
    std::printf("\nCPU ms per frame, fastest of the rounds per frame; speed of parvenix relative "
                "to each (above 1: parvenix is faster):\n");
    std::printf("  %-32s %9s %12s %11s %15s %14s\n", "", "parvenix", "xvid_direct", "libavcodec",
                "vs xvid_direct", "vs libavcodec");
    for (const Line& l : lines_)
      std::printf("  %-32s %9.3f %12.3f %11.3f %15.3f %14.3f\n", l.name.c_str(), l.parvenix,
                  l.xvid, l.libavcodec, l.vs_xvid, l.vs_libavcodec);
  }

 private:
  struct Line {
    std::string name;
    double parvenix, xvid, libavcodec, vs_xvid, vs_libavcodec;
  };
  std::vector<Line> lines_;
};

}  // namespace

// "--rounds=N": how often the side-by-side runs decode every frame (default 3,
// enough for a smoke run; measure with 20 or more).
int TakeRounds(int* argc, char** argv) {
  int rounds = 3;
  int kept = 1;
  for (int i = 1; i < *argc; ++i) {
    if (std::strncmp(argv[i], "--rounds=", 9) == 0)
      rounds = std::max(1, std::atoi(argv[i] + 9));
    else
      argv[kept++] = argv[i];
  }
  *argc = kept;
  return rounds;
}

int main(int argc, char** argv) {
  const int rounds = TakeRounds(&argc, argv);
  for (int32_t format : {PX_PIXEL_I420, PX_PIXEL_BGR24}) {
    const std::string name = std::string("Decode720p/") +
                             (format == PX_PIXEL_I420 ? "I420" : "BGR24") + "/side_by_side";
    benchmark::RegisterBenchmark(name.c_str(), SideBySide, format)
        ->Iterations(static_cast<benchmark::IterationCount>(kFrames) * rounds);
  }
  return RunBenchmarksWithRatioTable<RatioReporter>(argc, argv);
}
