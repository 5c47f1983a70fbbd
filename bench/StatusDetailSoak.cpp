// A soak, not a timing: the host's GetStatusDetail called
// TOLK_BENCH_SOAK_CALLS (100,000) times through the local server program,
// answered from the status cache that the status thread fills, and the
// server's resident memory before and after (target: growth below 1 MB).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "Host/testsupport/MainJobSystem.h"
#include "Platform/com/CComBSTR.h"
#include "Platform/com/CComPtr.h"
#include "Platform/com/ComInitialize.h"
#include "TolkCommon/instrument/HostInterfaces.h"
#include "bench/BenchHome.h"

namespace {

long SoakCalls() {
    const char* text = std::getenv("TOLK_BENCH_SOAK_CALLS");
    const long calls = text ? std::atol(text) : 0;
    return calls > 0 ? calls : 100000;
}

bool StatusDetail(IInstrument& server) {
    _InstrStatus state = INSTR_UNKNOWN;
    bool errors = false;
    BSTR detail = nullptr;
    const HRESULT hr = server.GetStatusDetail(&state, &errors, &detail);
    SysFreeString(detail);
    return SUCCEEDED(hr);
}

void StatusDetailSoak(benchmark::State& state) {
    bench::BenchHome home;
    tolk::mainjob::MainJobSystem system;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        CComPtr<IInstrument> server =
            bench::CreateObject<IInstrument>("Halvor.Zolan.1", CLSCTX_LOCAL_SERVER);
        server->Identify(CComBSTR("Vordel_1"), 0);
        const auto servers = tolk::mainjob::LocalServerPrograms(bench::BinFolder());
        if (servers.size() != 1) {
            state.SkipWithError("no single local server program");
        } else {
            // The status thread's first polls fill the cache; the first calls
            // settle what the server keeps for good.
            std::this_thread::sleep_for(std::chrono::seconds(3));
            for (int i = 0; i < 1000; ++i) StatusDetail(*server);
            const long calls = SoakCalls();
            const double before = bench::ResidentMegabytes(servers[0]);
            for (auto _ : state) {
                const auto start = std::chrono::steady_clock::now();
                for (long i = 0; i < calls; ++i) {
                    if (!StatusDetail(*server)) {
                        state.SkipWithError("GetStatusDetail failed");
                        break;
                    }
                }
                state.SetIterationTime(
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                        .count());
            }
            const double after = bench::ResidentMegabytes(servers[0]);
            state.counters["calls"] = static_cast<double>(calls);
            state.counters["rss_before_mb"] = before;
            state.counters["rss_after_mb"] = after;
            state.counters["rss_growth_mb"] = after - before;
            state.SetLabel("target: growth < 1 MB over 100k calls");
        }
    }
    CoUninitialize();
}
BENCHMARK(StatusDetailSoak)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
