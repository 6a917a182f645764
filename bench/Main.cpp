// The benchmarks' main: the layers register what they hold before the first world is made.
#include <benchmark/benchmark.h>

#include "game/Registry.h"

int main(int argc, char** argv) {
    game::RegisterLayer();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
