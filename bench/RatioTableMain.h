// The end of a benchmark's main whose reporter, after the runs, prints each
// path's speed beside its anchor's as a table of ratios.
#ifndef PARVENIX_BENCH_RATIO_TABLE_MAIN_H
#define PARVENIX_BENCH_RATIO_TABLE_MAIN_H

#include <benchmark/benchmark.h>

template <typename Reporter>
int RunBenchmarksWithRatioTable(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}

#endif
