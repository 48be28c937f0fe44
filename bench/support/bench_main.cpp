// The benchmarks' main: Google Benchmark's own, with --vector-unit NAME as well, which restricts the
// benchmarks that run once for each unit to that one.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "bench_units.h"
#include "unit_argument.h"

namespace {

std::optional<rt::VectorUnit> chosenUnit;

// The choice is read before the benchmarks register (they register their units as the program
// loads); glibc gives initialisers of this priority the arguments.
__attribute__((constructor(101))) void ReadUnitChoice(int argc, char** argv, char**) {
  for (int at = 1; at < argc; ++at) {
    std::string value;
    if (VectorUnitArgument(argc, argv, at, &value) > 0) chosenUnit = ChosenVectorUnit(argv[0], value);
  }
}

}  // namespace

bool BenchUnitChosen(rt::VectorUnit unit) { return rt::VectorUnitRuns(unit) && (!chosenUnit || *chosenUnit == unit); }

int main(int argc, char** argv) {
  int kept = 1;
  for (int at = 1; at < argc;) {
    std::string value;
    const int taken = VectorUnitArgument(argc, argv, at, &value);
    if (taken == 0) argv[kept++] = argv[at++];
    at += taken;
  }
  argv[kept] = nullptr;
  argc = kept;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
