// PX_DecodeJPEG on a 1920x1080 4:2:0 frame of the clip, in both methods,
// against libjpeg called directly with the same settings (B, G, R out) and
// TurboJPEG's tjDecompress2, all in one run; the ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// After <cstddef> and <cstdio>, which jpeglib.h needs.
#include <jpeglib.h>
#include <turbojpeg.h>

#include "clip.h"
#include "parvenix.h"
#include "RatioTableMain.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr size_t kPictureBytes = size_t{kWidth} * kHeight * 3;

// The clip's frame, compressed by libjpeg at quality 85 with its default 2x2
// luma sampling. The I420 chroma is repeated to full resolution for the
// compressor, which samples it down again.
std::vector<uint8_t> MakeJpeg() {
  std::vector<uint8_t> i420(px_clip_i420_bytes(kWidth, kHeight));
  px_clip_frame_i420(i420.data(), kWidth, kHeight, 10);
  const uint8_t* y = i420.data();
  const uint8_t* u = y + size_t{kWidth} * kHeight;
  const uint8_t* v = u + size_t{kWidth / 2} * (kHeight / 2);

  jpeg_compress_struct compressor;
  jpeg_error_mgr errors;
  compressor.err = jpeg_std_error(&errors);
  jpeg_create_compress(&compressor);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&compressor, &buffer, &size);
  compressor.image_width = kWidth;
  compressor.image_height = kHeight;
  compressor.input_components = 3;
  compressor.in_color_space = JCS_YCbCr;
  jpeg_set_defaults(&compressor);
  jpeg_set_quality(&compressor, 85, TRUE);
  jpeg_start_compress(&compressor, TRUE);
  std::vector<uint8_t> row(size_t{kWidth} * 3);
  while (compressor.next_scanline < compressor.image_height) {
    const size_t line = compressor.next_scanline;
    for (size_t x = 0; x < kWidth; ++x) {
      row[3 * x] = y[line * kWidth + x];
      row[3 * x + 1] = u[(line / 2) * (kWidth / 2) + x / 2];
      row[3 * x + 2] = v[(line / 2) * (kWidth / 2) + x / 2];
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&compressor, rows, 1);
  }
  jpeg_finish_compress(&compressor);
  jpeg_destroy_compress(&compressor);
  std::vector<uint8_t> jpeg(buffer, buffer + size);
  std::free(buffer);
  return jpeg;
}

const std::vector<uint8_t>& Jpeg() {
  static const std::vector<uint8_t> jpeg = MakeJpeg();
  return jpeg;
}

bool DecodeWithPx(const std::vector<uint8_t>& jpeg, std::vector<uint8_t>& output, bool fast) {
  int32_t width = 0, height = 0;
  return PX_DecodeJPEG(jpeg.data(), static_cast<int32_t>(jpeg.size()), PX_PIXEL_BGR24,
                       output.data(), static_cast<int32_t>(output.size()), &width, &height, false,
                       fast ? 0 : 1);
}

// What a host would write on its own: a decompressor per picture, B, G, R
// straight from the library, the rows of the whole picture in one table.
void DecodeDirect(const std::vector<uint8_t>& jpeg, std::vector<JSAMPROW>& rows, bool fast) {
  jpeg_decompress_struct decompressor;
  jpeg_error_mgr errors;
  decompressor.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&decompressor);
  jpeg_mem_src(&decompressor, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&decompressor, TRUE);
  decompressor.out_color_space = JCS_EXT_BGR;
  if (fast) {
    decompressor.dct_method = JDCT_IFAST;
    decompressor.do_fancy_upsampling = FALSE;
    decompressor.do_block_smoothing = FALSE;
  }
  jpeg_start_decompress(&decompressor);
  while (decompressor.output_scanline < decompressor.output_height)
    jpeg_read_scanlines(&decompressor, rows.data() + decompressor.output_scanline,
                        decompressor.output_height - decompressor.output_scanline);
  jpeg_finish_decompress(&decompressor);
  jpeg_destroy_decompress(&decompressor);
}

std::vector<JSAMPROW> RowTable(std::vector<uint8_t>& output) {
  std::vector<JSAMPROW> rows(kHeight);
  for (int i = 0; i < kHeight; ++i) rows[i] = output.data() + size_t{kWidth} * 3 * i;
  return rows;
}

bool DecodeTurbo(tjhandle handle, const std::vector<uint8_t>& jpeg, std::vector<uint8_t>& output,
                 bool fast) {
  const int flags = fast ? TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE : 0;
  return tjDecompress2(handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()), output.data(),
                       kWidth, 0, kHeight, TJPF_BGR, flags) == 0;
}

void PxDecode(benchmark::State& state, bool fast) {
  const std::vector<uint8_t>& jpeg = Jpeg();
  std::vector<uint8_t> output(kPictureBytes);
  for (auto _ : state) {
    if (!DecodeWithPx(jpeg, output, fast)) state.SkipWithError("PX_DecodeJPEG failed");
    benchmark::DoNotOptimize(output.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPictureBytes);
}

void LibjpegDecode(benchmark::State& state, bool fast) {
  const std::vector<uint8_t>& jpeg = Jpeg();
  std::vector<uint8_t> output(kPictureBytes);
  std::vector<JSAMPROW> rows = RowTable(output);
  for (auto _ : state) {
    DecodeDirect(jpeg, rows, fast);
    benchmark::DoNotOptimize(output.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPictureBytes);
}

void TurboJpegDecode(benchmark::State& state, bool fast) {
  const std::vector<uint8_t>& jpeg = Jpeg();
  std::vector<uint8_t> output(kPictureBytes);
  tjhandle handle = tjInitDecompress();
  for (auto _ : state) {
    if (!DecodeTurbo(handle, jpeg, output, fast)) state.SkipWithError("tjDecompress2 failed");
    benchmark::DoNotOptimize(output.data());
  }
  tjDestroy(handle);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPictureBytes);
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

// The three decoders in turn within each iteration, in a rotating order, each
// call timed on its own: load that comes and goes on a shared machine then
// falls on all three alike. Counters: the median time per call of each.
void Alternating(benchmark::State& state, bool fast) {
  const std::vector<uint8_t>& jpeg = Jpeg();
  std::vector<uint8_t> output(kPictureBytes);
  std::vector<JSAMPROW> rows = RowTable(output);
  tjhandle handle = tjInitDecompress();
  std::vector<double> times[3];
  int turn = 0;
  for (auto _ : state) {
    for (int k = 0; k < 3; ++k) {
      const int which = (turn + k) % 3;
      const auto start = std::chrono::steady_clock::now();
      bool decoded = true;
      if (which == 0)
        decoded = DecodeWithPx(jpeg, output, fast);
      else if (which == 1)
        DecodeDirect(jpeg, rows, fast);
      else
        decoded = DecodeTurbo(handle, jpeg, output, fast);
      const std::chrono::duration<double, std::milli> took =
          std::chrono::steady_clock::now() - start;
      if (!decoded) state.SkipWithError("decode failed");
      times[which].push_back(took.count());
      benchmark::DoNotOptimize(output.data());
    }
    turn = (turn + 1) % 3;
  }
  tjDestroy(handle);
  state.counters["px_ms"] = Median(times[0]);
  state.counters["libjpeg_ms"] = Median(times[1]);
  state.counters["turbo_ms"] = Median(times[2]);
}

// On a shared machine the fastest of several repetitions is the steadiest
// measure; the ratios use it when the run is repeated.
double Fastest(const std::vector<double>& times) {
  return times.empty() ? 0.0 : *std::min_element(times.begin(), times.end());
}

#define PX_JPEG_BENCH(function, method, fast) \
  BENCHMARK_CAPTURE(function, method, fast)   \
      ->Unit(benchmark::kMillisecond)         \
      ->ComputeStatistics("min", Fastest)

PX_JPEG_BENCH(PxDecode, accurate, false);
PX_JPEG_BENCH(LibjpegDecode, accurate, false);
PX_JPEG_BENCH(TurboJpegDecode, accurate, false);
PX_JPEG_BENCH(PxDecode, fast, true);
PX_JPEG_BENCH(LibjpegDecode, fast, true);
PX_JPEG_BENCH(TurboJpegDecode, fast, true);
BENCHMARK_CAPTURE(Alternating, accurate, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Alternating, fast, true)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per picture (the fastest repetition when
// repeated) and the alternating runs' per-call medians, for the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const std::string& name = run.run_name.function_name;  // e.g. "PxDecode/fast"
      const bool aggregate = run.run_type == Run::RT_Aggregate;
      if (name.rfind("Alternating/", 0) == 0) {
        // Each repetition's medians, or only their median when that alone is reported.
        if (aggregate && run.aggregate_name != "median") continue;
        for (const char* counter : {"px_ms", "libjpeg_ms", "turbo_ms"}) {
          std::vector<double>& values = alternating_[name + "/" + counter];
          if (aggregate) values.clear();
          values.push_back(run.counters.at(counter).value);
        }
        continue;
      }
      if (aggregate && run.aggregate_name != "min") continue;
      if (aggregate || times_.count(name) == 0 || !repeated_[name]) {
        times_[name] = run.GetAdjustedRealTime();
        repeated_[name] = aggregate;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatios() const {
    std::printf("\nSpeed relative to libjpeg called directly (its time / the other's time)\n");
    std::printf("separate runs, fastest repetition:\n");
    for (const char* method : {"accurate", "fast"}) {
      Print(method, Time("LibjpegDecode", method), Time("PxDecode", method),
            Time("TurboJpegDecode", method));
    }
    std::printf("alternating calls, median per call:\n");
    for (const char* method : {"accurate", "fast"}) {
      Print(method, Alternate(method, "libjpeg_ms"), Alternate(method, "px_ms"),
            Alternate(method, "turbo_ms"));
    }
  }

 private:
  static void Print(const char* method, double direct, double px, double turbo) {
    if (direct <= 0) return;
    std::printf("  %-8s PX_DecodeJPEG %.3f   tjDecompress2 %.3f   (libjpeg %.3f ms)\n", method,
                px > 0 ? direct / px : 0.0, turbo > 0 ? direct / turbo : 0.0, direct);
  }

  double Time(const std::string& function, const std::string& method) const {
    const auto found = times_.find(function + "/" + method);
    return found == times_.end() ? 0.0 : found->second;
  }

  double Alternate(const std::string& method, const std::string& counter) const {
    const auto found = alternating_.find("Alternating/" + method + "/" + counter);
    return found == alternating_.end() ? 0.0 : Median(found->second);
  }

  std::map<std::string, double> times_;
  std::map<std::string, bool> repeated_;
  std::map<std::string, std::vector<double>> alternating_;
};

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksWithRatioTable<RatioReporter>(argc, argv);
}
