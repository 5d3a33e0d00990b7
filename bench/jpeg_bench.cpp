// PX_DecodeJPEG on a 1920x1080 4:2:0 frame of the clip, in both methods,
// against libjpeg called directly with the same settings (B, G, R out) and
// TurboJPEG's tjDecompress2, all in one run; the ratios are printed at the end.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
// After <cstddef> and <cstdio>, which jpeglib.h needs.
#include <jpeglib.h>
#include <turbojpeg.h>

#include "clip.h"
#include "parvenix.h"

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

void PxDecode(benchmark::State& state, bool fast) {
  const std::vector<uint8_t>& jpeg = Jpeg();
  std::vector<uint8_t> output(kPictureBytes);
  for (auto _ : state) {
    int32_t width = 0, height = 0;
    if (!PX_DecodeJPEG(jpeg.data(), static_cast<int32_t>(jpeg.size()), PX_PIXEL_BGR24,
                       output.data(), static_cast<int32_t>(output.size()), &width, &height, false,
                       fast ? 0 : 1))
      state.SkipWithError("PX_DecodeJPEG failed");
    benchmark::DoNotOptimize(output.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPictureBytes);
}

// What a host would write on its own: a decompressor per picture, B, G, R
// straight from the library, the rows of the whole picture in one table.
void LibjpegDecode(benchmark::State& state, bool fast) {
  const std::vector<uint8_t>& jpeg = Jpeg();
  std::vector<uint8_t> output(kPictureBytes);
  std::vector<JSAMPROW> rows(kHeight);
  for (int i = 0; i < kHeight; ++i) rows[i] = output.data() + size_t{kWidth} * 3 * i;
  for (auto _ : state) {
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
    benchmark::DoNotOptimize(output.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPictureBytes);
}

void TurboJpegDecode(benchmark::State& state, bool fast) {
  const std::vector<uint8_t>& jpeg = Jpeg();
  std::vector<uint8_t> output(kPictureBytes);
  tjhandle handle = tjInitDecompress();
  const int flags = fast ? TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE : 0;
  for (auto _ : state) {
    if (tjDecompress2(handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()), output.data(),
                      kWidth, 0, kHeight, TJPF_BGR, flags) != 0)
      state.SkipWithError("tjDecompress2 failed");
    benchmark::DoNotOptimize(output.data());
  }
  tjDestroy(handle);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPictureBytes);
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

// Keeps each benchmark's time per picture (the fastest repetition when
// repeated) for the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool aggregate = run.run_type == Run::RT_Aggregate;
      if (aggregate && run.aggregate_name != "min") continue;
      const std::string& name = run.run_name.function_name;  // e.g. "PxDecode/fast"
      if (aggregate || times_.count(name) == 0 || !repeated_[name]) {
        times_[name] = run.GetAdjustedRealTime();
        repeated_[name] = aggregate;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatios() const {
    std::printf("\nSpeed relative to libjpeg called directly (its time / the other's time):\n");
    for (const char* method : {"accurate", "fast"}) {
      const double direct = Time("LibjpegDecode", method);
      if (direct <= 0) continue;
      const double px = Time("PxDecode", method), turbo = Time("TurboJpegDecode", method);
      std::printf("  %-8s PX_DecodeJPEG %.3f   tjDecompress2 %.3f   (libjpeg %.3f ms)\n", method,
                  px > 0 ? direct / px : 0.0, turbo > 0 ? direct / turbo : 0.0, direct);
    }
  }

 private:
  double Time(const std::string& function, const std::string& method) const {
    const auto found = times_.find(function + "/" + method);
    return found == times_.end() ? 0.0 : found->second;
  }

  std::map<std::string, double> times_;
  std::map<std::string, bool> repeated_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
