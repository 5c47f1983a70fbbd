// One status-poll cycle of the main job's system (the pump-system object's
// GetStatusDetail, in process, over instruments simulated in this process)
// against the bare loopback exchanges the cycle needs: an HTTP PUT/GET pair
// through bare libcurl for every packet the cycle sent to an Ethernet
// instrument, and a Unix-socket ping-pong for every request other than a
// ping that the bus served in the cycle (target: ratio at most 1.2); the
// bus's own counts of the cycle's requests are shown beside it: the
// exchanges and the pings ("is the bus there"), which the yardstick leaves
// out. Measured with the polling thread, the simulated instruments and the
// echoing ends all on one CPU, and with the polling thread on one CPU and
// the others on a second (bench/Placement.h); each comparison is repeated
// and its figures are given over the repetitions. And the host's
// GetStatus while a poll of the system whose bus is gone is under way:
// answered from the last completed poll, it takes what a call in process
// takes, not the poll's seconds (the counter poll_seconds).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Host/testsupport/MainJobSystem.h"
#include "Platform/com/CComBSTR.h"
#include "Platform/com/CComPtr.h"
#include "Platform/com/ClassObjects.h"
#include "Platform/com/ClassRegistration.h"
#include "Platform/com/ComInitialize.h"
#include "Platform/gpib/BusProtocol.h"
#include "Platform/ipc/NamedMutex.h"
#include "TolkCommon/instrument/HostInterfaces.h"
#include "TolkInstrument/DefaultStatusDetail.h"
#include "TolkInstrument/ServerStatics.h"
#include "bench/BareExchanges.h"
#include "bench/BenchHome.h"
#include "bench/Placement.h"

namespace {

// A bus message and its answer are a few bytes of ASCII.
constexpr size_t kBusTransferBytes = 16;

// A poll that answered the status detail; a failed one answers none.
bool PollOnce(IInstrument& system) {
    _InstrStatus state = INSTR_UNKNOWN;
    bool errors = false;
    BSTR detail = nullptr;
    const HRESULT hr = system.GetStatusDetail(&state, &errors, &detail);
    const bool answered = detail != nullptr;
    SysFreeString(detail);
    return SUCCEEDED(hr) && answered && state != INSTR_FAILED;
}

// The pump-system object, created in process as the local server does, and
// identified; the bus modules have bound their addresses on a first poll.
// As in the local server, that poll starts from the default status-detail
// file, which the server lays down at the first Identify (here once the
// object's Identify has put the per-product folder in place).
CComPtr<IInstrument> PolledPumpSystem() {
    CComPtr<IInstrument> pumpSystem =
        bench::CreateObject<IInstrument>("Halvor.ZolanDLL.1", CLSCTX_INPROC_SERVER);
    pumpSystem->Identify(CComBSTR("Vordel_1"), 1);
    {
        const std::unique_ptr<tolk::NamedMutex> fileMutex =
            tolk::NamedMutex::Open(kStatusFileLockName);
        const tolk::NamedMutexHold hold(fileMutex.get(), kStatusFileLockMs);
        if (!hold.Held() || !WriteDefaultStatusDetailFile())
            throw std::runtime_error("the default status-detail file cannot be written");
    }
    PollOnce(*pumpSystem);
    return pumpSystem;
}

// Every request the bus has served so far, and its pings.
struct BusCounts {
    uint64_t requests = 0;
    uint64_t pings = 0;
};

BusCounts CountsOf(const tolk::sim::GpibBus& bus) {
    BusCounts counts;
    for (int op = 0; op < 256; ++op) {
        counts.requests += bus.Handled(static_cast<tolk::gpibwire::Op>(op));
    }
    counts.pings = bus.Handled(tolk::gpibwire::Op::Ping);
    return counts;
}

void StatusPollCycle(benchmark::State& state, bench::Cpus cpus) {
    bench::BenchHome home;
    tolk::mainjob::MainJobSystem system;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        CComPtr<IInstrument> pumpSystem = PolledPumpSystem();

        // What one cycle exchanges.
        const BusCounts busBefore = CountsOf(system.Bus());
        const size_t ixtalBefore = system.IxtalPump().Commands().size();
        const size_t rivokBefore = system.RivokOrganizer().Commands().size();
        const bool polled = PollOnce(*pumpSystem);
        const BusCounts busAfter = CountsOf(system.Bus());
        const uint64_t busPings = busAfter.pings - busBefore.pings;
        const uint64_t busExchanges = busAfter.requests - busBefore.requests - busPings;
        const size_t ixtalPackets = system.IxtalPump().Commands().size() - ixtalBefore;
        const size_t rivokPackets = system.RivokOrganizer().Commands().size() - rivokBefore;

        bench::BareHttpExchange ixtal(system.IxtalInstrument().Address(), 21,
                                      tolk::sim::EmptyPacket(21));
        bench::BareHttpExchange rivok(system.RivokInstrument().Address(), 21,
                                      tolk::sim::EmptyPacket(21));
        bench::UnixPingPong bus(kBusTransferBytes, kBusTransferBytes);
        auto yardstick = [&] {
            bool ok = true;
            for (size_t i = 0; i < ixtalPackets; ++i) ok = ixtal.Exchange() && ok;
            for (size_t i = 0; i < rivokPackets; ++i) ok = rivok.Exchange() && ok;
            for (uint64_t i = 0; i < busExchanges; ++i) ok = bus.Exchange() && ok;
            return ok;
        };
        const bench::Placement placement(cpus);
        bench::Comparison comparison;
        if (!polled) state.SkipWithError("the system does not poll");
        if (polled) bench::CheckPlaced(state, placement);
        for (auto _ : state) {
            if (!comparison.Measure([&] { return PollOnce(*pumpSystem); }, yardstick)) {
                state.SkipWithError("an exchange failed");
                break;
            }
        }
        comparison.Report(state, bench::LogConfiguration() + " (main job); " + placement.Label() +
                                     "; target median ratio <= 1.2");
        state.counters["http_pairs"] = static_cast<double>(ixtalPackets + rivokPackets);
        state.counters["bus_exchanges"] = static_cast<double>(busExchanges);
        state.counters["bus_pings"] = static_cast<double>(busPings);
        pumpSystem->Terminate();
    }
    CoUninitialize();
}
const bool g_statusPollCycleRegistered = [] {
    bench::RegisterInBothPlacements(
        "StatusPollCycle", StatusPollCycle, [](benchmark::internal::Benchmark* case_) {
            case_->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
        });
    return true;
}();

void GetStatusDuringAHungBusPoll(benchmark::State& state) {
    bench::BenchHome home;
    tolk::mainjob::MainJobSystem system;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        CComPtr<IInstrument> pumpSystem = PolledPumpSystem();
        // A hung bus: the poll waits in its first exchange until the bus
        // answers again.
        system.PauseBus();

        // The status thread's poll, as the local server makes it.
        std::atomic<bool> polling{true};
        const auto pollStart = std::chrono::steady_clock::now();
        std::thread poller([&] {
            CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
            PollOnce(*pumpSystem);
            polling = false;
            CoUninitialize();
        });
        // Long enough for the poll to be under way, far shorter than it.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        for (auto _ : state) {
            _InstrStatus answered = INSTR_UNKNOWN;
            bool errors = false;
            pumpSystem->GetStatus(&answered, &errors);
            benchmark::DoNotOptimize(answered);
        }
        if (!polling) state.SkipWithError("the poll ended before the calls");
        system.ResumeBus();
        poller.join();
        state.counters["poll_seconds"] =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - pollStart).count();
        pumpSystem->Terminate();
    }
    CoUninitialize();
}
BENCHMARK(GetStatusDuringAHungBusPoll)->Unit(benchmark::kMicrosecond)->Iterations(1000);

}  // namespace
