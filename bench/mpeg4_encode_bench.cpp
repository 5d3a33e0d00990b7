// 1280x720 I420 MPEG-4 encoding through PX_Encoder_EncodeVF against XviD
// called directly with the same parameters, in the same run. At the end a
// table gives the adapter's speed as a share of the direct path's.
#include <benchmark/benchmark.h>
#include <xvid.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "clip.h"
#include "parvenix.h"
#include "RatioTableMain.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kClipFrames = 50;  // encoded over and over, a key frame at each start
// Goes to the adapter as it is, while DirectEncoder converts it into XviD's own parameters by
// hand; SameFrames checks that the two agree.
constexpr int kQuality = 80;
constexpr int kFpsNum = 25;
constexpr int kFpsDen = 1;

// Built on the first call and kept for the whole process. Callers that time encoding fetch it
// before their loop, so generating the pictures is not measured.
const std::vector<std::vector<uint8_t>>& Clip() {
  static const std::vector<std::vector<uint8_t>> clip = [] {
    std::vector<std::vector<uint8_t>> frames(kClipFrames);
    for (int i = 0; i < kClipFrames; ++i) {
      frames[i].resize(px_clip_i420_bytes(kWidth, kHeight));
      px_clip_frame_i420(frames[i].data(), kWidth, kHeight, i);
    }
    return frames;
  }();
  return clip;
}

// What the adapter gives XviD for each level of the exported interface
// (level 0, 4 and 8 are presets 0, 3 and 6), written out here by hand.
struct DirectPreset {
  // Only the adapter receives the level; the direct path receives the flags beside it. A row is
  // valid only if both lead to identical output.
  int level;
  int vol_flags, vop_flags, motion;
};
constexpr DirectPreset kPresets[] = {
    {0, 0, 0, 0},
    {4, XVID_VOL_GMC,
     XVID_VOP_HALFPEL | XVID_VOP_INTER4V | XVID_VOP_TRELLISQUANT | XVID_VOP_CARTOON,
     XVID_ME_ADVANCEDDIAMOND16 | XVID_ME_ADVANCEDDIAMOND8 | XVID_ME_HALFPELREFINE16 |
         XVID_ME_HALFPELREFINE8},
    {8, XVID_VOL_MPEGQUANT | XVID_VOL_QUARTERPEL,
     XVID_VOP_HALFPEL | XVID_VOP_INTER4V | XVID_VOP_TRELLISQUANT | XVID_VOP_HQACPRED,
     XVID_ME_ADVANCEDDIAMOND16 | XVID_ME_ADVANCEDDIAMOND8 | XVID_ME_HALFPELREFINE16 |
         XVID_ME_HALFPELREFINE8 | XVID_ME_CHROMA_PVOP | XVID_ME_CHROMA_BVOP |
         XVID_ME_QUARTERPELREFINE16 | XVID_ME_QUARTERPELREFINE8 | XVID_ME_EXTSEARCH16 |
         XVID_ME_EXTSEARCH8},
};

// XviD on its own: the same instance settings and frame parameters.
class DirectEncoder {
 public:
  // The handle stays null if XviD refuses the settings, so callers must check ok() before
  // encoding. The library's global initialisation has to precede the create call.
  explicit DirectEncoder(const DirectPreset& preset) : preset_(preset) {
    xvid_gbl_init_t init{};
    init.version = XVID_VERSION;
    xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);
    single_.version = XVID_VERSION;
    single_.bitrate = kQuality + 1;
    plugin_.func = xvid_plugin_single;
    // The plugin points at a member of this same object, so both must be set before the create
    // call, and the encoder must not be copied or moved.
    plugin_.param = &single_;
    // Zeroing leaves the B-frame limit at 0, so XviD holds no picture back and each call returns
    // the frame for the picture it was given.
    xvid_enc_create_t create{};
    create.version = XVID_VERSION;
    create.profile = XVID_PROFILE_S_L0;
    create.width = kWidth;
    create.height = kHeight;
    create.num_plugins = 1;
    create.plugins = &plugin_;
    // One increment on a base of 25 makes each frame last 1/25 second.
    create.fincr = kFpsDen;
    create.fbase = kFpsNum;
    create.max_key_interval = kClipFrames;
    if (xvid_encore(nullptr, XVID_ENC_CREATE, &create, nullptr) == 0) handle_ = create.handle;
  }
  ~DirectEncoder() {
    if (handle_ != nullptr) xvid_encore(handle_, XVID_ENC_DESTROY, nullptr, nullptr);
  }
  bool ok() const { return handle_ != nullptr; }

  // Returns the bytes written, or -1 if XviD failed or produced nothing. The output buffer must
  // have room for a whole frame; callers size it with PX_ENCODER_OUTPUT_BYTES.
  int Encode(const uint8_t* picture, uint8_t* output, bool* key) {
    xvid_enc_frame_t frame{};
    frame.version = XVID_VERSION;
    frame.input.csp = XVID_CSP_I420;
    // For I420 XviD finds the chroma planes directly behind the luma plane, so one pointer and one
    // stride are enough, provided the picture is a single contiguous block.
    frame.input.plane[0] = const_cast<uint8_t*>(picture);
    frame.input.stride[0] = kWidth;
    frame.type = XVID_TYPE_AUTO;
    frame.vol_flags = preset_.vol_flags;
    frame.vop_flags = preset_.vop_flags;
    frame.motion = preset_.motion;
    // For quality 80 this is 20 / 101 * 30 + 2.5 = 8.44, cut to quantiser 8. Changing the rounding
    // here would make the direct frames differ from the adapter's.
    frame.quant = static_cast<int>((100.0 - kQuality) / 101.0 * 30.0 + 2.5);
    frame.bitstream = output;
    frame.length = -1;
    xvid_enc_stats_t stats{};
    stats.version = XVID_VERSION;
    const int result = xvid_encore(handle_, XVID_ENC_ENCODE, &frame, &stats);
    *key = (frame.out_flags & XVID_KEYFRAME) != 0;
    return result > 0 ? stats.length : -1;
  }

 private:
  DirectPreset preset_;
  xvid_plugin_single_t single_{};
  xvid_enc_plugin_t plugin_{};
  void* handle_ = nullptr;
};

// Offers the same Encode signature and return convention as DirectEncoder, which lets RunEncodes
// take either one and lets the lengths be compared directly.
struct AdapterEncoder {
  explicit AdapterEncoder(int level) : object(PX_CreateObject(PX_CODEC_MPEG4_ENCODER, 0)) {
    // Initialisation is tried only on an object that was created; opened stays false if either
    // step fails, and callers test it before encoding.
    opened = object != nullptr &&
             PX_Encoder_InitEncoder(object, PX_CODEC_MPEG4_ENCODER, kWidth, kHeight,
                                    PX_PIXEL_I420, kQuality, kClipFrames, level, 0, 1, 1,
                                    kFpsNum, kFpsDen, "");
  }
  ~AdapterEncoder() {
    PX_Encoder_ExitEncoder(object, PX_CODEC_MPEG4_ENCODER);
    PX_DestroyObject(object, PX_CODEC_MPEG4_ENCODER);
  }
  int Encode(const uint8_t* picture, uint8_t* output, bool* key) {
    int32_t length = 0;
    // The length counts only when the call reports success; a failure becomes -1, as in the direct
    // path.
    return PX_Encoder_EncodeVF(object, PX_CODEC_MPEG4_ENCODER, picture, nullptr, nullptr,
                               output, &length, key, false)
               ? length
               : -1;
  }
  void* object;
  bool opened = false;
};

// Both paths must write the same frames, or they would not be doing the same work.
bool SameFrames(const DirectPreset& preset) {
  // Both encoders start fresh and live only for this check, so the encoder measured afterwards
  // begins with no history.
  DirectEncoder direct(preset);
  AdapterEncoder adapter(preset.level);
  if (!direct.ok() || !adapter.opened) return false;
  std::vector<uint8_t> a(PX_ENCODER_OUTPUT_BYTES(kWidth, kHeight));
  std::vector<uint8_t> b(a.size());
  for (int i = 0; i < 5; ++i) {
    bool key_a, key_b;
    const int length_a = direct.Encode(Clip()[i].data(), a.data(), &key_a);
    const int length_b = adapter.Encode(Clip()[i].data(), b.data(), &key_b);
    // The order of the tests matters: a failed call is caught by the lengths before its key flag
    // is read, and the byte comparison needs a positive length.
    if (length_a <= 0 || length_a != length_b || key_a != key_b ||
        !std::equal(a.begin(), a.begin() + length_a, b.begin()))
      return false;
  }
  return true;
}

// The encoder comes in already opened, so setup is not timed. It keeps its state from picture to
// picture, and the clip wraps at the same count as the key interval.
template <class Encoder>
void RunEncodes(benchmark::State& state, Encoder& encoder) {
  std::vector<uint8_t> output(PX_ENCODER_OUTPUT_BYTES(kWidth, kHeight));
  const auto& clip = Clip();
  int64_t bytes = 0;
  int index = 0;
  for (auto _ : state) {
    bool key = false;
    const int length = encoder.Encode(clip[index].data(), output.data(), &key);
    if (length <= 0) {
      // SkipWithError only marks the run as failed; the break is what leaves the loop.
      state.SkipWithError("encode failed");
      break;
    }
    bytes += length;
    index = (index + 1) % kClipFrames;
  }
  // The library divides the iteration count by the elapsed time, which is wall time for the two
  // benchmarks that use this function, as both ask for real time.
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                             benchmark::Counter::kIsRate);
  state.counters["bytes_per_frame"] =
      state.iterations() > 0 ? static_cast<double>(bytes) / state.iterations() : 0.0;
}

void BM_Mpeg4EncodeDirect(benchmark::State& state) {
  const DirectPreset& preset = kPresets[state.range(0)];
  DirectEncoder encoder(preset);
  if (!encoder.ok()) {
    state.SkipWithError("XviD did not open");
    return;
  }
  RunEncodes(state, encoder);
}

void BM_Mpeg4EncodeAdapter(benchmark::State& state) {
  const DirectPreset& preset = kPresets[state.range(0)];
  // Runs before the timed loop, so it costs nothing in the result. A preset that has drifted from
  // the adapter's settings is reported as an error instead of a meaningless speed.
  if (!SameFrames(preset)) {
    state.SkipWithError("the adapter's frames differ from XviD's own");
    return;
  }
  AdapterEncoder encoder(preset.level);
  RunEncodes(state, encoder);
}

// Both paths in turn on every picture, each call timed on its own, so that a
// busy machine slows both alike: the counter "ratio" is the direct path's
// time over the adapter's, the adapter's speed as a share of XviD's own.
void BM_Mpeg4EncodePaired(benchmark::State& state) {
  const DirectPreset& preset = kPresets[state.range(0)];
  DirectEncoder direct(preset);
  AdapterEncoder adapter(preset.level);
  if (!direct.ok() || !adapter.opened) {
    state.SkipWithError("an encoder did not open");
    return;
  }
  std::vector<uint8_t> output(PX_ENCODER_OUTPUT_BYTES(kWidth, kHeight));
  const auto& clip = Clip();
  using Clock = std::chrono::steady_clock;
  Clock::duration direct_time{}, adapter_time{};
  int index = 0;
  bool direct_first = true;
  for (auto _ : state) {
    bool key = false;
    int direct_length = 0, adapter_length = 0;
    // Who goes first swaps every picture: the second finds the picture in cache.
    for (int turn = 0; turn < 2; ++turn) {
      // With direct_first true, turn 0 gives true and turn 1 false: direct, then adapter. With it
      // false the two results swap, so each path still runs exactly once per picture.
      const bool run_direct = (turn == 0) == direct_first;
      // The clock is read around each call separately, so the bookkeeping of the loop falls into
      // neither total.
      const Clock::time_point start = Clock::now();
      if (run_direct)
        direct_length = direct.Encode(clip[index].data(), output.data(), &key);
      else
        adapter_length = adapter.Encode(clip[index].data(), output.data(), &key);
      (run_direct ? direct_time : adapter_time) += Clock::now() - start;
    }
    // Both paths write into the same buffer, so the second overwrites the first and only the
    // lengths can be compared here. The byte comparison is done in SameFrames.
    if (direct_length <= 0 || direct_length != adapter_length) {
      state.SkipWithError("the two paths wrote different frames");
      break;
    }
    direct_first = !direct_first;
    index = (index + 1) % kClipFrames;
  }
  const double frames = static_cast<double>(state.iterations());
  // Guards both divisions. With 9 ms direct and 10 ms in the adapter per picture the ratio is 0.9:
  // the adapter reaches 90 percent of the direct speed.
  if (frames > 0 && adapter_time.count() > 0) {
    state.counters["direct_ms"] =
        std::chrono::duration<double, std::milli>(direct_time).count() / frames;
    state.counters["adapter_ms"] =
        std::chrono::duration<double, std::milli>(adapter_time).count() / frames;
    state.counters["ratio"] = static_cast<double>(direct_time.count()) /
                              static_cast<double>(adapter_time.count());
  }
}

// Benchmark arguments are indexes into kPresets: levels 0, 4 and 8.
BENCHMARK(BM_Mpeg4EncodeDirect)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Mpeg4EncodeAdapter)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
// Without UseRealTime this name gets no "/real_time" suffix, unlike the two above. PrintRatios
// looks the results up by these exact names, so the settings here and the strings there belong
// together.
BENCHMARK(BM_Mpeg4EncodePaired)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Gathers, over the repetitions, the best time per frame of each separate
// run and every paired run's ratio, for the table at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // Aggregates are skipped because the table works out its own minimum and median from the
      // individual repetitions.
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      const std::string name = run.run_name.str();
      const auto ratio = run.counters.find("ratio");
      // The ratio counter marks a paired run. Its overall time covers both encoders together, so
      // it must not enter the best times.
      if (ratio != run.counters.end()) {
        paired_[name].push_back(ratio->second.value);
        continue;
      }
      // This is the time per iteration in the benchmark's own unit, which is milliseconds only
      // because the registrations ask for it.
      const double ms = run.GetAdjustedCPUTime();
      auto found = best_.find(name);
      if (found == best_.end() || ms < found->second) best_[name] = ms;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatios() const {
    std::printf("\nadapter speed as a share of direct XviD's (1.0: as fast):\n");
    // The position in kPresets is also the benchmark argument, so index 1 selects the names
    // containing "/1" and prints as level 4.
    for (size_t i = 0; i < sizeof kPresets / sizeof kPresets[0]; ++i) {
      const std::string index = "/" + std::to_string(i);
      std::printf("  level %d:", kPresets[i].level);
      const auto direct = best_.find("BM_Mpeg4EncodeDirect" + index + "/real_time");
      const auto adapter = best_.find("BM_Mpeg4EncodeAdapter" + index + "/real_time");
      // Direct time over adapter time, so a value above 1 means the adapter was faster. Either run
      // may be missing after a filter or an error, and then this part is left out.
      if (direct != best_.end() && adapter != best_.end())
        std::printf(" separate runs (best CPU time) %.3f / %.3f ms = %.3f;", direct->second,
                    adapter->second, direct->second / adapter->second);
      const auto paired = paired_.find("BM_Mpeg4EncodePaired" + index);
      if (paired != paired_.end()) {
        // Sorted in a copy, since this method is const. Five ratios give the third as the median;
        // four give the upper of the two middle ones.
        std::vector<double> ratios = paired->second;
        std::sort(ratios.begin(), ratios.end());
        std::printf(" paired runs, median of %zu: %.3f", ratios.size(),
                    ratios[ratios.size() / 2]);
      }
      std::printf("\n");
    }
  }

 private:
  std::map<std::string, double> best_;
  std::map<std::string, std::vector<double>> paired_;
};

}  // namespace

// The BENCHMARK macros have registered everything before main starts, so only the reporter type
// has to be chosen here.
int main(int argc, char** argv) {
  return RunBenchmarksWithRatioTable<RatioReporter>(argc, argv);
}
