// The host's side of the local server, with the main job's system on
// instruments simulated in this process (real time):
//   LocalServerGetStatus: the host's GetStatus through the local server
//     program against a bare Unix-socket ping-pong of the same frame sizes
//     with its echoing end in another process, as the server is, call by
//     call (targets: median ratio at most 1.5 with "Log" unset, the
//     installation's default, and at most 2 with the main job's "Log" 2);
//     the same ping-pong between two threads of this process is shown
//     beside it as "bare_thread_us". The status thread polls the one
//     instance meanwhile, as in the main job. Measured with the host's
//     thread, the server, the echoing process and thread all on one CPU,
//     and with the host's thread on one CPU and the others on a second
//     (bench/Placement.h);
//   IdleLocalServer: the local server left alone for TOLK_BENCH_IDLE_SECONDS
//     (60) real seconds after it settled, once with four identified
//     instances polled and once with one host object and no instance
//     identified: its CPU time over the wall time, to the nanosecond, its
//     wake-ups per second and its resident memory at the start and the end
//     (targets: below 0.3 % of one core polling, below 0.05 % with none,
//     memory flat).
// Each case's label gives the configuration it ran with.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "Host/testsupport/MainJobSystem.h"
#include "Platform/com/CComBSTR.h"
#include "Platform/com/CComPtr.h"
#include "Platform/com/ClassObjects.h"
#include "Platform/com/ClassRegistration.h"
#include "Platform/com/ComInitialize.h"
#include "Platform/registry/RegistryImport.h"
#include "Platform/registry/RegistryKey.h"
#include "Platform/rpc/Frames.h"
#include "Platform/text/Format.h"
#include "TolkCommon/instrument/HostInterfaces.h"
#include "TolkCommon/instrument/ScriptingInterfaces.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "bench/BareExchanges.h"
#include "bench/BenchHome.h"
#include "bench/Placement.h"
#include "bench/ProcessFigures.h"

namespace {

using Seconds = std::chrono::duration<double>;

// An object of the local server class, created as the host creates it.
template <class Interface>
CComPtr<Interface> CreateLocalServerObject() {
    return bench::CreateObject<Interface>("Halvor.Zolan.1", CLSCTX_LOCAL_SERVER);
}

// The size of a call frame with `payload` bytes of arguments, and of its
// reply with `results` bytes.
size_t FrameSize(tolk::rpc::Kind kind, size_t payload) {
    tolk::rpc::Message message;
    message.kind = kind;
    message.payload.assign(payload, '\0');
    return tolk::rpc::EncodeFrame(message).size();
}

// Sets the diagnostic log's level: `level` 0 removes "Log" (the
// installation's default). Throws when the registry cannot be changed.
void SetLogLevel(int level) {
    tolk::RegistryKey key;
    if (tolk::RegistryKey::Create(kInstrumentsRegistryKey, key) != tolk::RegistryStatus::Ok)
        throw std::runtime_error("the registry cannot be changed");
    if (level == 0) {
        key.DeleteValue("Log");
        return;
    }
    std::string why;
    const std::string text = tolk::Format(
        "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\%s]\n\"Log\"=dword:%08x\n",
        kInstrumentsRegistryKey, level);
    if (tolk::ImportRegistryText(text, &why) != tolk::RegistryStatus::Ok)
        throw std::runtime_error(why);
}

std::string PollConfiguration() {
    return tolk::Format(
        "status poll every %d ms",
        GetRegistryInt(std::string(kInstrumentsRegistryKey) + "\\Zolan", "PollDelayMsec", 1600));
}

// `logLevel`: the "Log" level, 0 for none set.
void LocalServerGetStatus(benchmark::State& state, int logLevel, bench::Cpus cpus) {
    bench::BenchHome home;
    tolk::mainjob::MainJobSystem system;
    SetLogLevel(logLevel);
    const std::string label =
        bench::LogConfiguration() + ", " + PollConfiguration() +
        ", 1 instance; target median ratio <= " + (logLevel == 0 ? "1.5" : "2");
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        CComPtr<IInstrument> server = CreateLocalServerObject<IInstrument>();
        server->Identify(CComBSTR("Vordel_1"), 0);
        // Time for the status thread's first polls; the first GetStatus waits
        // for the poll under way (the pump-system object takes one call at a
        // time), so it is not measured.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        _InstrStatus warmState = INSTR_UNKNOWN;
        bool warmErrors = false;
        server->GetStatus(&warmState, &warmErrors);
        // GetStatus sends its presence word and answers a state and a flag.
        const size_t call = FrameSize(tolk::rpc::Kind::Call, 4);
        const size_t reply = FrameSize(tolk::rpc::Kind::Reply, 5);
        bench::UnixPingPong bare(call, reply, bench::EchoEnd::Process);
        bench::UnixPingPong bareThread(call, reply, bench::EchoEnd::Thread);
        const bench::Placement placement(cpus,
                                         tolk::mainjob::LocalServerPrograms(bench::BinFolder()));
        bench::Comparison comparison("bare_thread_us");
        bench::CheckPlaced(state, placement);
        for (auto _ : state) {
            const bool done = comparison.Measure(
                [&] {
                    _InstrStatus status = INSTR_UNKNOWN;
                    bool errors = false;
                    return SUCCEEDED(server->GetStatus(&status, &errors));
                },
                [&] { return bare.Exchange(); }, [&] { return bareThread.Exchange(); });
            if (!done) {
                state.SkipWithError("an exchange failed");
                break;
            }
        }
        comparison.Report(state, label + "; " + placement.Label());
    }
    CoUninitialize();
}
const bool g_localServerGetStatusRegistered = [] {
    for (const int logLevel : {0, 2}) {
        bench::RegisterInBothPlacements(
            "LocalServerGetStatus/Log:" + std::to_string(logLevel),
            [logLevel](benchmark::State& state, bench::Cpus cpus) {
                LocalServerGetStatus(state, logLevel, cpus);
            },
            [](benchmark::internal::Benchmark* case_) {
                case_->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
            });
    }
    return true;
}();

// Four instances: configurations "Vordel_2" to "Vordel_4" with the main
// job's Ixtal pump, polled every 1600 ms.
constexpr const char* kFourInstances =
    "Windows Registry Editor Version 5.00\n\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Dunmere\\Vozodo]\n\"MultiPumps\"=dword:00000004\n\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Halvor\\Instruments\\Zolan]\n"
    "\"PollDelayMsec\"=dword:00000640\n\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Halvor\\Instruments\\Zolan\\Configurations\\Vordel_2\\Vordel1]"
    "\n@=\"Drevin_1\"\n\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Halvor\\Instruments\\Zolan\\Configurations\\Vordel_3\\Vordel1]"
    "\n@=\"Drevin_1\"\n\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Halvor\\Instruments\\Zolan\\Configurations\\Vordel_4\\Vordel1]"
    "\n@=\"Drevin_1\"\n";

double IdleSeconds() {
    const char* text = std::getenv("TOLK_BENCH_IDLE_SECONDS");
    const double seconds = text ? std::atof(text) : 0;
    return seconds > 0 ? seconds : 60;
}

// How long the server is left before the idle time is measured: its start,
// the first polls that connect the instruments and read the schemas, and
// the releases of the objects made for them are not idleness.
constexpr auto kIdleSettle = std::chrono::seconds(5);

// Measures the one local server of this home over the idle time: its CPU
// time over the wall time, its wake-ups per second (context switches of all
// its threads) and its resident memory.
void MeasureIdleServer(benchmark::State& state, const std::string& label) {
    const auto servers = tolk::mainjob::LocalServerPrograms(bench::BinFolder());
    if (servers.size() != 1) {
        state.SkipWithError("no single local server program");
        return;
    }
    std::this_thread::sleep_for(kIdleSettle);
    state.counters["rss_start_mb"] = bench::ResidentMegabytes(servers[0]);
    for (auto _ : state) {
        const bench::ThreadFigures before = bench::FiguresOfThreads(servers[0]);
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(Seconds(IdleSeconds()));
        const Seconds wall = std::chrono::steady_clock::now() - start;
        const bench::ThreadFigures after = bench::FiguresOfThreads(servers[0]);
        state.SetIterationTime(wall.count());
        state.counters["cpu_percent"] =
            100.0 * (after.cpuSeconds - before.cpuSeconds) / wall.count();
        state.counters["wakeups_per_s"] =
            static_cast<double>(after.switches - before.switches) / wall.count();
    }
    state.counters["rss_end_mb"] = bench::ResidentMegabytes(servers[0]);
    state.SetLabel(label);
}

// state.range(0): 4 for four instances polled, 0 for none.
void IdleLocalServer(benchmark::State& state) {
    bench::BenchHome home;
    tolk::mainjob::MainJobSystem system;
    const bool polling = state.range(0) != 0;
    std::string why;
    if (polling && tolk::ImportRegistryText(kFourInstances, &why) != tolk::RegistryStatus::Ok)
        throw std::runtime_error(why);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        CComPtr<IInstrument> host = CreateLocalServerObject<IInstrument>();
        CComPtr<IVordelServer> scripts[3];
        if (polling) {
            host->Identify(CComBSTR("Vordel_1"), 0);
            for (int i = 0; i < 3; ++i) {
                scripts[i] = CreateLocalServerObject<IVordelServer>();
                scripts[i]->identify(CComBSTR("Vordel_" + std::to_string(i + 2)), 0);
            }
        }
        MeasureIdleServer(state, bench::LogConfiguration() + ", " +
                                     (polling ? "4 instances identified, " + PollConfiguration() +
                                                    "; target cpu < 0.3 %"
                                              : std::string("1 host object, no instance "
                                                            "identified; target cpu < 0.05 %")) +
                                     ", rss flat");
    }
    CoUninitialize();
}
BENCHMARK(IdleLocalServer)
    ->ArgName("instances")
    ->Arg(4)
    ->Arg(0)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
