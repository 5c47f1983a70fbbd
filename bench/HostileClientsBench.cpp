// The local server program beside clients that misbehave, each connected
// over a raw socket to the server's endpoint (real time):
//   LocalServerBesideStalledClients: five clients that never read the
//     replies to their calls and one that reads 64 bytes every 4 s, each
//     with more replies waiting than its socket holds; the host's GetStatus
//     meanwhile, once every 0.5 s over TOLK_BENCH_STALL_SECONDS (10) seconds:
//     its slowest answer (target: within 1 s), beside the slowest over as
//     long before those clients came;
//   LocalServerUnderUnfinishedFrames/<on objects>: 200 connections, each
//     announcing a 16 MiB call and sending 15 MiB of it, bare (no object
//     made first, as any client can) or each on an object it made first:
//     the server's resident memory with every connection open (target:
//     within 50 MB), how many connections it kept and how many it ended.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Host/testsupport/MainJobSystem.h"
#include "Platform/com/CComBSTR.h"
#include "Platform/com/CComPtr.h"
#include "Platform/com/ClassObjects.h"
#include "Platform/com/ComInitialize.h"
#include "Platform/io/UnixSocket.h"
#include "Platform/rpc/Endpoint.h"
#include "Platform/rpc/Frames.h"
#include "Platform/rpc/Wire.h"
#include "TolkCommon/instrument/HostInterfaces.h"
#include "bench/BenchHome.h"

namespace {

using Seconds = std::chrono::duration<double>;

// IInstrument's GetStatus: its method number and arguments (every
// out-pointer present).
constexpr uint32_t kGetStatus = 15;
constexpr uint32_t kBothPresent = 3;

CLSID LocalServerClass() {
    CLSID clsid{};
    CLSIDFromProgID(CComBSTR("Halvor.Zolan.1"), &clsid);
    return clsid;
}

// A client that speaks frames to the endpoint itself.
class RawClient {
public:
    explicit RawClient(const std::string& path) : m_fd(tolk::ConnectUnix(path)) {
        const timeval patience{5, 0};
        ::setsockopt(m_fd.Get(), SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof(patience));
        ::setsockopt(m_fd.Get(), SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof(patience));
    }
    int Fd() const { return m_fd.Get(); }
    bool Send(const std::string& bytes) { return tolk::SendAll(m_fd.Get(), bytes); }
    // Makes an IInstrument object of the local server: its number, 0 when
    // none came.
    uint32_t MakeObject() {
        tolk::rpc::Message create;
        create.kind = tolk::rpc::Kind::Create;
        create.callId = 1;
        create.guid = LocalServerClass();
        create.iid = IID_IInstrument;
        if (!Send(tolk::rpc::EncodeFrame(create))) return 0;
        tolk::rpc::FrameBuffer received;
        std::string body;
        char chunk[4096];
        while (received.Take(body) != tolk::rpc::FrameBuffer::Next::Body) {
            const ssize_t n = ::recv(m_fd.Get(), chunk, sizeof(chunk), 0);
            if (n <= 0) return 0;
            received.Append(std::string_view(chunk, static_cast<size_t>(n)));
        }
        const std::optional<tolk::rpc::Message> made = tolk::rpc::DecodeBody(body);
        return made && made->hr == S_OK ? made->object : 0;
    }
    // Whether the server has ended the connection (as far as can be seen
    // without waiting).
    bool Ended() {
        pollfd fd{m_fd.Get(), POLLIN, 0};
        if (::poll(&fd, 1, 0) <= 0) return false;
        char byte;
        const ssize_t n = ::recv(m_fd.Get(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        return n == 0 || (n < 0 && errno != EAGAIN);
    }

private:
    tolk::UniqueFd m_fd;
};

std::string GetStatusFrame(uint32_t object, uint32_t callId) {
    tolk::rpc::WireWriter arguments;
    arguments.UInt32(kBothPresent);
    tolk::rpc::Message call;
    call.kind = tolk::rpc::Kind::Call;
    call.callId = callId;
    call.object = object;
    call.method = kGetStatus;
    call.payload = arguments.Take();
    return tolk::rpc::EncodeFrame(call);
}

double StallSeconds() {
    const char* text = std::getenv("TOLK_BENCH_STALL_SECONDS");
    const double seconds = text ? std::atof(text) : 0;
    return seconds > 0 ? seconds : 10;
}

// The main job installed, and the host's object of the local server,
// identified as "Vordel_1"; the server's program and endpoint. Once the
// host lets go, the program is awaited to end (the clients made meanwhile
// must have gone before), so that the next benchmark starts its own.
class ServedHost {
public:
    ServedHost() {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        host = bench::CreateObject<IInstrument>("Halvor.Zolan.1", CLSCTX_LOCAL_SERVER);
        host->Identify(CComBSTR("Vordel_1"), 0);
        // Time for the status thread's first polls, which a GetStatus waits
        // for; the first one is not measured.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        GetStatus();
        const auto servers = tolk::mainjob::LocalServerPrograms(bench::BinFolder());
        if (servers.size() == 1) server = servers[0];
        path = tolk::rpc::EndpointPath(LocalServerClass()).value();
    }
    ~ServedHost() {
        host.Release();
        CoUninitialize();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (server != 0 && ::kill(server, 0) == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ServedHost(const ServedHost&) = delete;
    ServedHost& operator=(const ServedHost&) = delete;

    // The host's GetStatus: how long it took, or nothing when it failed.
    std::optional<Seconds> GetStatus() {
        _InstrStatus status = INSTR_UNKNOWN;
        bool errors = false;
        const auto before = std::chrono::steady_clock::now();
        if (FAILED(host->GetStatus(&status, &errors))) return std::nullopt;
        return std::chrono::steady_clock::now() - before;
    }
    // The slowest of the host's GetStatus calls made every 0.5 s over
    // `seconds`, and how many failed.
    std::pair<Seconds, int> SlowestGetStatus(double seconds) {
        Seconds slowest{0};
        int failed = 0;
        const auto end = std::chrono::steady_clock::now() + Seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            const std::optional<Seconds> took = GetStatus();
            if (took) {
                slowest = std::max(slowest, *took);
            } else {
                ++failed;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        return {slowest, failed};
    }

    bench::BenchHome home;
    tolk::mainjob::MainJobSystem system;
    CComPtr<IInstrument> host;
    pid_t server = 0;
    std::string path;
};

void LocalServerBesideStalledClients(benchmark::State& state) {
    ServedHost served;
    const auto [alone, failedAlone] = served.SlowestGetStatus(StallSeconds());
    // Calls enough for replies far beyond what a socket holds, far below
    // what the server lets wait for one client.
    constexpr uint32_t kCalls = 4000;
    std::vector<std::unique_ptr<RawClient>> stalled;
    for (int i = 0; i < 6; ++i) {
        auto client = std::make_unique<RawClient>(served.path);
        const uint32_t object = client->MakeObject();
        std::string calls;
        for (uint32_t call = 2; call < kCalls + 2; ++call) calls += GetStatusFrame(object, call);
        if (object == 0 || !client->Send(calls)) {
            state.SkipWithError("a stalled client could not make its calls");
            return;
        }
        stalled.push_back(std::move(client));
    }
    // The last one reads a little now and then.
    std::atomic<bool> stop{false};
    std::thread trickle([&] {
        char bytes[64];
        while (!stop) {
            ::recv(stalled.back()->Fd(), bytes, sizeof(bytes), MSG_DONTWAIT);
            for (int i = 0; i < 40 && !stop; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    for (auto _ : state) {
        const auto [slowest, failed] = served.SlowestGetStatus(StallSeconds());
        state.SetIterationTime(slowest.count());
        state.counters["slowest_ms"] = slowest.count() * 1000;
        state.counters["failed"] = failed + failedAlone;
    }
    state.counters["alone_slowest_ms"] = alone.count() * 1000;
    int ended = 0;
    for (const auto& client : stalled) ended += client->Ended() ? 1 : 0;
    state.counters["stalled_ended"] = ended;
    state.SetLabel("target: slowest GetStatus within 1 s");
    stop = true;
    trickle.join();
}
BENCHMARK(LocalServerBesideStalledClients)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void LocalServerUnderUnfinishedFrames(benchmark::State& state) {
    const bool onObjects = state.range(0) != 0;
    ServedHost served;
    if (served.server == 0) {
        state.SkipWithError("no single local server program");
        return;
    }
    constexpr int kConnections = 200;
    constexpr size_t kPiece = 1u << 20;
    const std::string piece(kPiece, '\0');
    std::vector<std::unique_ptr<RawClient>> clients;
    for (auto _ : state) {
        const double before = bench::ResidentMegabytes(served.server);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kConnections; ++i) {
            auto client = std::make_unique<RawClient>(served.path);
            const uint32_t object = onObjects ? client->MakeObject() : 0;
            tolk::rpc::WireWriter header;
            header.UInt32(tolk::rpc::kMaxFrame);
            header.UInt8(static_cast<uint8_t>(tolk::rpc::Kind::Call));
            header.UInt32(2);
            header.UInt32(object);
            header.UInt32(kGetStatus);
            bool sending = client->Send(header.Bytes());
            for (size_t sent = 0; sending && sent + kPiece < tolk::rpc::kMaxFrame; sent += kPiece)
                sending = client->Send(piece);
            clients.push_back(std::move(client));
        }
        const Seconds took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        int ended = 0;
        for (const auto& client : clients) ended += client->Ended() ? 1 : 0;
        state.counters["rss_before_mb"] = before;
        state.counters["rss_mb"] = bench::ResidentMegabytes(served.server);
        state.counters["kept"] = kConnections - ended;
        state.counters["ended"] = ended;
        state.counters["host_served"] = served.GetStatus() ? 1 : 0;
    }
    clients.clear();
    state.SetLabel("target: rss within 50 MB");
}
BENCHMARK(LocalServerUnderUnfinishedFrames)
    ->ArgName("on_objects")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
