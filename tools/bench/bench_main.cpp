// The benchmark program's entry: every benchmark of tools/bench in one run.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
