// A benchmark main that prints, after the usual table, ratios of CPU times
// measured in the same run: the kernel against a peer library, and a
// streaming pass over the same arrays against the kernel (the fraction of
// the memory-bandwidth limit the kernel reaches). With repetitions the best
// repetition of each benchmark counts. A ratio whose benchmarks did not run
// (filtered out, skipped, or built without the peer) is left out.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

struct Ratio {
  const char* label;
  const char* numerator;
  const char* denominator;
};

class BestTimes : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so that the table can be piped.
  BestTimes() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

  std::map<std::string, double> cpu;  // seconds per iteration, best repetition

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      const double t = run.GetAdjustedCPUTime();
      const std::string name = run.run_name.str();
      auto it = cpu.find(name);
      if (it == cpu.end() || t < it->second) cpu[name] = t;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

inline int run_with_ratios(int argc, char** argv, const std::vector<Ratio>& ratios) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  BestTimes times;
  benchmark::RunSpecifiedBenchmarks(&times);
  bool header = false;
  for (const Ratio& r : ratios) {
    const auto num = times.cpu.find(r.numerator), den = times.cpu.find(r.denominator);
    if (num == times.cpu.end() || den == times.cpu.end()) continue;
    if (!header) std::printf("\nCPU-time ratios of this run:\n");
    header = true;
    std::printf("  %-52s %6.2f   (%s / %s)\n", r.label, num->second / den->second, r.numerator, r.denominator);
  }
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
