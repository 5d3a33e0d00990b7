// H.264 encoding of 1280x720 pictures through PX_Encoder_EncodeVF against
// libx264 called directly with the same parameters. Each iteration encodes
// the same picture through both paths, in turns, so that both see the same
// machine load; the ratio is adapter speed over direct.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <x264.h>

#include "clip.h"
#include "parvenix.h"

namespace {

// Both encoders are opened once per benchmark call, then fed from one shared set of pictures, with
// each encode call timed on its own. Seconds and byte counts add up over the loop and become
// counters once it ends. Per-picture averages also go into a map kept for the whole process, which
// main prints after the runs. The comparison holds only while the direct encoder's settings match
// the adapter's.
constexpr int kQuality = 75;
// Not computed from kQuality: change the two together, or the paths encode at different
// quantisers.
constexpr const char* kQp = "29";  // x264's quantiser for quality 75
constexpr int kKeyInterval = 50;

// What the adapter hands x264 for these settings, built here on x264's own.
x264_t* OpenDirect(int level) {
  // Indexed by level without a range check, so level must be 0 to 8; the registered levels 0, 2
  // and 5 pick ultrafast, veryfast and medium.
  static const char* const presets[9] = {"ultrafast", "superfast", "veryfast",
                                         "faster",    "fast",      "medium",
                                         "slow",      "slower",    "veryslow"};
  x264_param_t p;
  // Must come first, since it fills the whole structure and would overwrite settings made earlier.
  if (x264_param_default_preset(&p, presets[level], "zerolatency") < 0) return nullptr;
  x264_param_parse(&p, "qp", kQp);
  x264_param_parse(&p, "keyint", std::to_string(kKeyInterval).c_str());
  x264_param_parse(&p, "threads", "1");
  if (x264_param_apply_profile(&p, "baseline") < 0) return nullptr;
  p.i_width = 1280;
  p.i_height = 720;
  p.i_csp = X264_CSP_I420;
  // With this off, x264 takes its timing from the frame rate, so a plain picture count can serve
  // as i_pts.
  p.b_vfr_input = 0;
  p.i_fps_num = 25;
  p.i_fps_den = 1;
  p.vui.i_sar_width = 1;
  p.vui.i_sar_height = 1;
  p.i_frame_total = 0;
  if (level == 0) {
    x264_param_parse(&p, "merange", "4");
    x264_param_parse(&p, "chroma-me", "0");
    x264_param_parse(&p, "dct-decimate", "0");
  }
  return x264_encoder_open(&p);
}

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kPictures = 16;

// Built on the first call and then shared by all levels. The benchmark calls it before its loop,
// so drawing the clip is never timed.
const std::vector<std::vector<uint8_t>>& Pictures() {
  static const std::vector<std::vector<uint8_t>> pictures = [] {
    std::vector<std::vector<uint8_t>> all(kPictures,
                                          std::vector<uint8_t>(px_clip_i420_bytes(kWidth, kHeight)));
    for (int i = 0; i < kPictures; ++i) px_clip_frame_i420(all[i].data(), kWidth, kHeight, i);
    return all;
  }();
  return pictures;
}

// Averages per picture in seconds, not totals; main scales them to milliseconds.
struct Pair {
  double adapter_seconds = 0;
  double direct_seconds = 0;
};
// Keyed by level, so the table comes out in ascending order.
std::map<int, Pair>& Results() {
  static std::map<int, Pair> results;
  return results;
}

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void BM_H264Encode(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  void* object = PX_CreateObject(PX_CODEC_H264_ENCODER, 0);
  if (!PX_Encoder_InitEncoder(object, PX_CODEC_H264_ENCODER, kWidth, kHeight, PX_PIXEL_I420,
                              kQuality, kKeyInterval, level, 0, 1, 1, 25, 1, "")) {
    state.SkipWithError("InitEncoder failed");
    PX_DestroyObject(object, PX_CODEC_H264_ENCODER);
    return;
  }
  x264_t* direct = OpenDirect(level);
  if (direct == nullptr) {
    state.SkipWithError("x264_encoder_open failed");
    // The adapter is already initialised here, so it needs ExitEncoder before it is destroyed,
    // unlike in the branch above.
    PX_Encoder_ExitEncoder(object, PX_CODEC_H264_ENCODER);
    PX_DestroyObject(object, PX_CODEC_H264_ENCODER);
    return;
  }

  std::vector<uint8_t> output(PX_ENCODER_OUTPUT_BYTES(kWidth, kHeight));
  const auto& pictures = Pictures();
  int64_t frame = 0, adapter_bytes = 0, direct_bytes = 0;
  double adapter_seconds = 0, direct_seconds = 0;

  const auto encode_adapter = [&](uint8_t* y) {
    // The planes lie back to back: 921600 luma bytes, then 230400 for each chroma plane, which
    // puts the third plane at offset 1152000.
    uint8_t* u = y + kWidth * kHeight;
    int32_t length = 0;
    const double start = Now();
    PX_Encoder_EncodeVF(object, PX_CODEC_H264_ENCODER, y, u, u + kWidth * kHeight / 4,
                        output.data(), &length, nullptr, false);
    adapter_seconds += Now() - start;
    adapter_bytes += length;
  };
  const auto encode_direct = [&](uint8_t* y) {
    // The clock starts before the picture is described, so that set-up counts as part of a direct
    // call.
    const double start = Now();
    x264_picture_t input, coded;
    x264_picture_init(&input);
    // Both calls of an iteration see the same frame value, and it rises by one per iteration, so
    // timestamps keep increasing even when the pictures repeat.
    input.i_pts = frame;
    input.img.i_csp = X264_CSP_I420;
    input.img.i_plane = 3;
    input.img.i_stride[0] = kWidth;
    input.img.i_stride[1] = input.img.i_stride[2] = kWidth / 2;
    input.img.plane[0] = y;
    input.img.plane[1] = y + kWidth * kHeight;
    input.img.plane[2] = input.img.plane[1] + kWidth * kHeight / 4;
    x264_picture_init(&coded);
    x264_nal_t* nals = nullptr;
    int count = 0;
    // The return value covers the payloads of all NAL units of this call, headers included.
    const int size = x264_encoder_encode(direct, &nals, &count, &input, &coded);
    benchmark::DoNotOptimize(nals);
    direct_seconds += Now() - start;
    direct_bytes += size;
  };

  for (auto _ : state) {
    uint8_t* y = const_cast<uint8_t*>(pictures[static_cast<size_t>(frame % kPictures)].data());
    // Even frames start with the adapter, odd ones with x264. As kPictures is even, a picture
    // keeps its order on each repeat: frames 1 and 17 both use picture 1 and go direct first.
    if ((frame & 1) == 0) {
      encode_adapter(y);
      encode_direct(y);
    } else {
      encode_direct(y);
      encode_adapter(y);
    }
    ++frame;
  }
  x264_encoder_close(direct);
  PX_Encoder_ExitEncoder(object, PX_CODEC_H264_ENCODER);
  PX_DestroyObject(object, PX_CODEC_H264_ENCODER);

  const double frames = static_cast<double>(frame);
  state.counters["adapter_fps"] = frames / adapter_seconds;
  state.counters["direct_fps"] = frames / direct_seconds;
  // Time over time gives relative speed: 10 ms direct against 12.5 ms through the adapter is 0.8,
  // so below 1 the adapter is slower.
  state.counters["ratio"] = direct_seconds / adapter_seconds;
  // Equal byte counts show that both paths did the same work.
  state.counters["same_bytes"] = adapter_bytes == direct_bytes ? 1 : 0;
  // The library may call this function several times for one level while it settles the iteration
  // count; each call overwrites the entry, so the last one stays.
  Pair& result = Results()[level];
  result.adapter_seconds = adapter_seconds / frames;
  result.direct_seconds = direct_seconds / frames;
}
BENCHMARK(BM_H264Encode)->Arg(0)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\n%dx%d I420, quality %d, one thread: ms per picture\n", kWidth, kHeight,
              kQuality);
  std::printf("level  PX_Encoder_EncodeVF  x264 directly  ratio\n");
  // A level that was filtered out or failed to open has no entry and so no row.
  for (const auto& [level, pair] : Results())
    std::printf("%5d  %19.3f  %13.3f  %5.3f\n", level, pair.adapter_seconds * 1e3,
                pair.direct_seconds * 1e3, pair.direct_seconds / pair.adapter_seconds);
  return 0;
}
