#include "Platform/rpc/Server.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "Platform/io/FileLock.h"
#include "Platform/io/UnixSocket.h"
#include "Platform/rpc/Endpoint.h"
#include "Platform/rpc/Frames.h"
#include "Platform/rpc/RpcReport.h"
#include "Platform/rpc/ServerConnection.h"
#include "Platform/text/Format.h"
#include "Platform/thread/Thread.h"

namespace tolk::rpc {

namespace {

// Pause after the process ran out of descriptors, before accepting again.
constexpr int kAcceptBackoffMs = 100;

bool OutOfDescriptors(int error) {
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

// The endpoint of one class registration.
struct Endpoint {
    CLSID clsid{};
    CComPtr<IClassFactory> classObject;
    std::string path;
    UniqueFd serving;  // the lock that says this process serves the path
    UniqueFd listener;
    std::thread acceptor;

    ~Endpoint() {
        if (!listener) return;
        // Wakes the acceptor out of accept.
        ::shutdown(listener.Get(), SHUT_RDWR);
        if (acceptor.joinable()) acceptor.join();
        ::unlink(path.c_str());
        ::unlink((path + ".serving").c_str());
    }
};

// Tells a client refused for the connection limit why, as the reply to
// no call (call id 0), which the client takes for the end of the connection.
void TellBusy(int socket) {
    Message busy;
    busy.kind = Kind::Reply;
    busy.hr = RPC_E_SERVERCALL_RETRYLATER;
    const std::string frame = EncodeFrame(busy);
    ::send(socket, frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

// Whether the accepted `socket` may be served; the reason goes to the log
// (and to a client refused for the limit) when not.
bool Admit(int socket, const std::atomic<int>& served) {
    const std::optional<ucred> peer = PeerCredentials(socket);
    const int process = peer ? static_cast<int>(peer->pid) : 0;
    if (!PeerIsSameUser(socket)) {
        ReportRefusal(Format(
            "Refused a connection of process %d: it runs as user %d, not as "
            "this server's user (%u)",
            process, peer ? static_cast<int>(peer->uid) : -1, static_cast<unsigned>(::geteuid())));
        return false;
    }
    if (served >= kMaxConnections) {
        ReportRefusal(
            Format("Refused a connection of process %d: the server serves %d "
                   "connections already, its limit",
                   process, kMaxConnections));
        TellBusy(socket);
        return false;
    }
    return true;
}

// The connections accepted that have yet to send a whole request, oldest
// first, each with the time by which it must have.
class NewConnections {
public:
    void Add(std::weak_ptr<ServerConnection> connection) {
        m_waiting.push_back({std::move(connection), RealClock::now() + kFirstRequestPatience});
    }
    // Hands those whose time is over to EndIfIdle; how long until the next
    // one's is, in milliseconds for poll (-1: none waits).
    int EndLate() {
        const auto now = RealClock::now();
        while (!m_waiting.empty() && m_waiting.front().until <= now) {
            ServerConnection::EndIfIdle(m_waiting.front().connection);
            m_waiting.pop_front();
        }
        if (m_waiting.empty()) return -1;
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(m_waiting.front().until - now);
        return static_cast<int>(left.count());
    }

private:
    // Real time: the bound is other processes' patience, whatever the clock.
    using RealClock = std::chrono::steady_clock;
    static constexpr auto kFirstRequestPatience = std::chrono::seconds(kFirstRequestSeconds);
    struct Waiting {
        std::weak_ptr<ServerConnection> connection;
        RealClock::time_point until;
    };
    std::deque<Waiting> m_waiting;
};

void Accept(int listener, uint32_t dispatcher) {
    // Counted by the connections themselves; only this thread adds one.
    auto served = std::make_shared<std::atomic<int>>(0);
    NewConnections fresh;
    for (;;) {
        pollfd ready{listener, POLLIN, 0};
        const int polled = ::poll(&ready, 1, fresh.EndLate());
        if (polled == 0 || (polled < 0 && errno == EINTR)) continue;
        UniqueFd socket(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (socket) {
            if (Admit(socket.Get(), *served))
                fresh.Add(ServerConnection::Serve(std::move(socket), dispatcher, served));
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED) continue;
        if (!OutOfDescriptors(errno)) return;  // the listener was shut
        // Real time: the acceptor answers other processes, whatever the clock.
        ::poll(nullptr, 0, kAcceptBackoffMs);
    }
}

class Endpoints {
public:
    void Add(DWORD cookie, std::unique_ptr<Endpoint> endpoint) {
        std::lock_guard hold(m_lock);
        m_byCookie[cookie] = std::move(endpoint);
    }
    std::unique_ptr<Endpoint> Remove(DWORD cookie) {
        std::lock_guard hold(m_lock);
        auto found = m_byCookie.find(cookie);
        if (found == m_byCookie.end()) return nullptr;
        std::unique_ptr<Endpoint> endpoint = std::move(found->second);
        m_byCookie.erase(found);
        return endpoint;
    }
    CComPtr<IClassFactory> ClassObject(REFCLSID clsid) {
        std::lock_guard hold(m_lock);
        for (const auto& [cookie, endpoint] : m_byCookie) {
            if (endpoint->clsid == clsid) return endpoint->classObject;
        }
        return nullptr;
    }

private:
    std::mutex m_lock;
    std::map<DWORD, std::unique_ptr<Endpoint>> m_byCookie;
};

Endpoints& AllEndpoints() {
    static auto* endpoints = new Endpoints;  // connections may ask while the process ends
    return *endpoints;
}

}  // namespace

CComPtr<IClassFactory> OpenClassObject(REFCLSID clsid) {
    return AllEndpoints().ClassObject(clsid);
}

HRESULT OpenEndpoint(REFCLSID clsid, IUnknown* classObject, DWORD cookie) {
    auto endpoint = std::make_unique<Endpoint>();
    endpoint->clsid = clsid;
    if (FAILED(classObject->QueryInterface(IID_IClassFactory,
                                           reinterpret_cast<void**>(&endpoint->classObject))))
        return E_NOINTERFACE;
    std::optional<std::string> path = EndpointPath(clsid);
    if (!path) return E_FAIL;
    bool busy = false;
    UniqueFd serving = TryLockFile(*path + ".serving", &busy);
    if (!serving) return busy ? CO_E_OBJISREG : E_FAIL;
    // A socket left by a server that died is replaced: the lock says none serves.
    UniqueFd listener = ListenUnix(*path, 64);
    if (!listener) return E_FAIL;
    endpoint->path = *path;
    endpoint->serving = std::move(serving);
    endpoint->listener = std::move(listener);
    endpoint->acceptor = std::thread(Accept, endpoint->listener.Get(), CurrentThreadId());
    AllEndpoints().Add(cookie, std::move(endpoint));
    return S_OK;
}

void CloseEndpoint(DWORD cookie) {
    // Destroyed outside the table's lock: its acceptor may be asking.
    std::unique_ptr<Endpoint> endpoint = AllEndpoints().Remove(cookie);
}

}  // namespace tolk::rpc
