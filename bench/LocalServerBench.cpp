// The host's side of the local server, with the main job's system on
// instruments simulated in this process (real time):
//   LocalServerGetStatus: the host's GetStatus through the local server
//     program against a bare Unix-socket ping-pong of the same frame sizes
//     with its echoing end in another process, as the server is (target:
//     ratio at most 2); the same ping-pong between two threads of this
//     process is shown beside it as "bare_thread_us";
//   IdleLocalServer: the local server with four identified instances and the
//     default poll interval left alone for TOLK_BENCH_IDLE_SECONDS (60) real
//     seconds: its CPU time over the wall time and its resident memory at
//     the end (targets: below 0.5 % of one core, below 40 MB).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "Host/testsupport/MainJobSystem.h"
#include "Platform/com/CComBSTR.h"
#include "Platform/com/CComPtr.h"
#include "Platform/com/ClassObjects.h"
#include "Platform/com/ClassRegistration.h"
#include "Platform/com/ComInitialize.h"
#include "Platform/registry/RegistryImport.h"
#include "Platform/rpc/Frames.h"
#include "TolkCommon/instrument/HostInterfaces.h"
#include "TolkCommon/instrument/ScriptingInterfaces.h"
#include "bench/BareExchanges.h"
#include "bench/BenchHome.h"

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

void LocalServerGetStatus(benchmark::State& state) {
    bench::BenchHome home;
    tolk::mainjob::MainJobSystem system;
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
        bench::Comparison comparison("bare_thread_us");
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
        comparison.Report(state, "ratio target <= 2");
    }
    CoUninitialize();
}
BENCHMARK(LocalServerGetStatus)->Unit(benchmark::kMicrosecond);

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

// The CPU time (user and system) that process `pid` has used so far.
double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fields after the program name, which is in parentheses.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int number = 3; fields >> field && number <= 15; ++number) {
        if (number == 14 || number == 15) ticks += std::atof(field.c_str());
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void IdleLocalServer(benchmark::State& state) {
    bench::BenchHome home;
    tolk::mainjob::MainJobSystem system;
    std::string why;
    if (tolk::ImportRegistryText(kFourInstances, &why) != tolk::RegistryStatus::Ok)
        throw std::runtime_error(why);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        CComPtr<IInstrument> host = CreateLocalServerObject<IInstrument>();
        host->Identify(CComBSTR("Vordel_1"), 0);
        CComPtr<IVordelServer> scripts[3];
        for (int i = 0; i < 3; ++i) {
            scripts[i] = CreateLocalServerObject<IVordelServer>();
            scripts[i]->identify(CComBSTR("Vordel_" + std::to_string(i + 2)), 0);
        }
        const auto servers = tolk::mainjob::LocalServerPrograms(bench::BinFolder());
        if (servers.size() != 1) {
            state.SkipWithError("no single local server program");
        } else {
            for (auto _ : state) {
                const double cpuBefore = CpuSeconds(servers[0]);
                const auto start = std::chrono::steady_clock::now();
                std::this_thread::sleep_for(Seconds(IdleSeconds()));
                const Seconds wall = std::chrono::steady_clock::now() - start;
                state.SetIterationTime(wall.count());
                state.counters["cpu_percent"] =
                    100.0 * (CpuSeconds(servers[0]) - cpuBefore) / wall.count();
            }
            state.counters["rss_mb"] = bench::ResidentMegabytes(servers[0]);
            state.SetLabel("targets: cpu < 0.5 %, rss < 40 MB");
        }
    }
    CoUninitialize();
}
BENCHMARK(IdleLocalServer)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
