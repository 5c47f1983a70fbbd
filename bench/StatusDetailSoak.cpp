// A soak, not a timing: the host's GetStatusDetail called
// TOLK_BENCH_SOAK_CALLS (100,000) times through the local server program,
// answered from the status cache that the status thread fills, and the
// server's resident memory before and after (target: growth below 1 MB).
// The figures start once the cache holds a completed poll and the first
// calls have read it: what the server builds once (the status document and
// its schema binding) is not growth.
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

// How long the soak waits for the status thread's first completed poll.
constexpr auto kFirstPollWait = std::chrono::seconds(60);
constexpr auto kFirstPollLook = std::chrono::milliseconds(100);

// One call; false when it failed. `state` receives the state answered.
bool StatusDetail(IInstrument& server, _InstrStatus* state = nullptr) {
    _InstrStatus answered = INSTR_UNKNOWN;
    bool errors = false;
    BSTR detail = nullptr;
    const HRESULT hr = server.GetStatusDetail(&answered, &errors, &detail);
    SysFreeString(detail);
    if (state) *state = answered;
    return SUCCEEDED(hr);
}

// Waits until the cache holds a completed poll: until then the server
// answers the state unknown and a reply of its own. False when no poll
// completes in time.
bool WaitForFirstPoll(IInstrument& server) {
    const auto deadline = std::chrono::steady_clock::now() + kFirstPollWait;
    for (;;) {
        _InstrStatus state = INSTR_UNKNOWN;
        if (!StatusDetail(server, &state)) return false;
        if (state != INSTR_UNKNOWN) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(kFirstPollLook);
    }
}

void StatusDetailSoak(benchmark::State& state) {
    bench::BenchHome home;
    tolk::mainjob::MainJobSystem system;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        CComPtr<IInstrument> server =
            bench::CreateObject<IInstrument>("Halvor.Zolan.1", CLSCTX_LOCAL_SERVER);
        server->Identify(CComBSTR("Vordel_1"), 0);
        const auto identified = std::chrono::steady_clock::now();
        const auto servers = tolk::mainjob::LocalServerPrograms(bench::BinFolder());
        if (servers.size() != 1) {
            state.SkipWithError("no single local server program");
        } else if (!WaitForFirstPoll(*server)) {
            state.SkipWithError("the status thread completes no poll");
        } else {
            state.counters["first_poll_s"] =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - identified)
                    .count();
            // The first calls settle what the server keeps for good.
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
