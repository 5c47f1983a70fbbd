// How soon the host hears of a fault (the cases of HostFaultCases): the
// main job's run through the host stand-in and the local server program,
// the fault put in at the host's first RUNNING. Each case prints the
// seconds from the fault to the host's first GetStatus with errors, and
// from the host's interrupt to its Stop's answer.
#include <benchmark/benchmark.h>

#include <chrono>

#include "Host/testsupport/FaultTimes.h"
#include "Host/testsupport/MainJobSystem.h"
#include "bench/BenchHome.h"

namespace {

constexpr std::chrono::seconds kHostPatience(100);

void HostHearsOfAFault(benchmark::State& state) {
    const tolk::mainjob::FaultCase& fault =
        tolk::mainjob::HostFaultCases().at(static_cast<size_t>(state.range(0)));
    state.SetLabel(fault.name);
    bench::BenchHome home;
    const std::string method = home.Path("method.xml");
    if (!tolk::mainjob::WriteMethodWithRunTime(method, "1.00")) {
        state.SkipWithError("the main job's method changed its run time");
        return;
    }
    tolk::mainjob::MainJobSystem system;
    for (auto _ : state) {
        const tolk::mainjob::FaultTimes times = tolk::mainjob::TimeFault(
            system, fault, std::string(bench::BinFolder()) + "/tolk-host", method, kHostPatience);
        if (!times.toErrors || !times.toStop) {
            state.SkipWithError("the host never saw errors, or its Stop never answered");
            break;
        }
        state.counters["seconds_to_errors"] = times.toErrors->count();
        state.counters["seconds_to_stop"] = times.toStop->count();
    }
    home.WaitForLocalServerEnd();
}
BENCHMARK(HostHearsOfAFault)
    ->DenseRange(0, static_cast<int64_t>(tolk::mainjob::HostFaultCases().size()) - 1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
