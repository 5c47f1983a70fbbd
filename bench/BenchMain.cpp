// TolkBench's entry: Google Benchmark's own command line, except when the
// program is started again as the echoing process of a bare exchange.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/BareExchanges.h"

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], bench::EchoPeerArgument()) == 0)
        return bench::RunEchoPeer(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
