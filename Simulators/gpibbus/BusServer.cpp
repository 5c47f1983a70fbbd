#include "Simulators/gpibbus/BusServer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Platform/io/FileLock.h"
#include "Platform/io/UnixSocket.h"

namespace tolk::sim {

namespace {

// How long the bus waits for a client to take its reply.
constexpr timeval kSendPatience{5, 0};
// How long the bus stops accepting when it is out of descriptors and has no
// idle client to drop.
constexpr std::chrono::milliseconds kAcceptBackoff(100);
// How often a paused server looks whether it may accept again.
constexpr int kPausedLookMs = 20;

// Answers every whole request in `in` and keeps what is left of an
// unfinished one; false when the connection is done with (broken, or
// talking nonsense).
bool AnswerRequests(GpibBus& bus, int fd, std::string& in) {
    while (in.size() >= 4) {
        uint32_t length = gpibwire::FrameLength(in.data());
        if (length > gpibwire::kMaxBody) return false;
        if (in.size() < 4 + length) break;
        auto request = gpibwire::DecodeRequest(std::string_view(in).substr(4, length));
        in.erase(0, 4 + length);
        gpibwire::Reply reply;
        reply.outcome = gpibwire::Outcome::BadRequest;
        if (request) reply = bus.Handle(*request);
        if (!SendAll(fd, gpibwire::Frame(gpibwire::EncodeReply(reply)))) return false;
    }
    return true;
}

bool OutOfDescriptors(int error) {
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

}  // namespace

// One client connection, served on a thread of its own that waits in its
// reads, as a bus client waits in its own: each request costs the bus one
// read and one write. `busy` while part of a request has come in and is not
// yet answered; `lastUsed` is the bus's count of answered requests when it
// last had one; `ended` once its thread is done with it.
struct BusServer::Client {
    UniqueFd fd;
    std::thread thread;
    std::atomic<bool> busy{false};
    std::atomic<uint64_t> lastUsed{0};
    std::atomic<bool> ended{false};
};

void BusServer::ServeClient(Client& client) {
    std::string in;
    std::vector<char> chunk(65536);
    for (;;) {
        const ssize_t n = ::recv(client.fd.Get(), chunk.data(), chunk.size(), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // Counted as used when the request comes, before it is answered: a
        // client that has its answer may already send again on another
        // connection, which must then count as the later one.
        client.busy = true;
        client.lastUsed = ++m_requests;
        in.append(chunk.data(), static_cast<size_t>(n));
        AwaitResume();
        if (!AnswerRequests(m_bus, client.fd.Get(), in)) break;
        client.busy = !in.empty();
    }
    client.ended = true;
    // The serving thread closes the connection.
    uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(m_clientEnded.Get(), &one, sizeof(one));
}

void BusServer::Pause() {
    const std::lock_guard lock(m_pauseMutex);
    m_paused = true;
    m_acceptPaused = true;
}

void BusServer::Resume() {
    {
        const std::lock_guard lock(m_pauseMutex);
        m_paused = false;
        m_acceptPaused = false;
    }
    m_resumed.notify_all();
}

// Holds a client's thread while the server is paused; a stopping server
// lets it go, its connection shut down.
void BusServer::AwaitResume() {
    std::unique_lock lock(m_pauseMutex);
    m_resumed.wait(lock, [this] { return !m_paused; });
}

// Ends the client that waits between requests and was used least recently;
// false when every client is in the middle of a request.
bool BusServer::DropOldestIdle() {
    auto oldest = m_clients.end();
    for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
        const Client& client = **it;
        if (!client.busy && (oldest == m_clients.end() || client.lastUsed < (*oldest)->lastUsed))
            oldest = it;
    }
    if (oldest == m_clients.end()) return false;
    EndClient(**oldest);
    m_clients.erase(oldest);
    return true;
}

// Wakes the client's thread from its read, waits for it and closes the
// connection.
void BusServer::EndClient(Client& client) {
    ::shutdown(client.fd.Get(), SHUT_RDWR);
    if (client.thread.joinable()) client.thread.join();
    client.fd.Reset();
}

// Closes the connections whose threads are done with them.
void BusServer::ReapEndedClients() {
    std::erase_if(m_clients, [this](const std::unique_ptr<Client>& client) {
        if (!client->ended) return false;
        EndClient(*client);
        return true;
    });
}

BusServer::BusServer(GpibBus& bus, std::string socketPath)
    : m_bus(bus), m_path(std::move(socketPath)) {}

BusServer::~BusServer() {
    Stop();
}

std::string BusServer::LockPath(const std::string& socketPath) {
    return socketPath + ".lock";
}

// The lock is an flock on the lock file, held while the bus lives.
bool BusServer::TakeLock(std::string* why) {
    bool busy = false;
    m_lock = TryLockFile(LockPath(m_path), &busy, why);
    if (busy) *why = "a bus already serves " + m_path;
    return m_lock.IsValid();
}

bool BusServer::Start(std::string* reason) {
    std::string why;
    auto fail = [&](const std::string& text) {
        if (reason) *reason = text;
        m_listener.Reset();
        if (m_lock) ::unlink(LockPath(m_path).c_str());
        m_lock.Reset();
        return false;
    };
    if (!UnixAddress(m_path)) return fail("bad socket path: " + m_path);
    if (!TakeLock(&why)) {
        if (reason) *reason = why;
        return false;
    }
    // A socket left by a bus that died is replaced: the lock says none serves.
    m_listener = ListenUnix(m_path, 64, &why);
    if (!m_listener) return fail(why);
    m_wake.Reset(::eventfd(0, EFD_CLOEXEC));
    m_clientEnded.Reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!m_wake || !m_clientEnded) return fail(std::string("eventfd: ") + std::strerror(errno));
    m_thread = std::thread([this] { Serve(); });
    return true;
}

void BusServer::Stop() {
    if (!m_thread.joinable()) return;
    Resume();
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(m_wake.Get(), &one, sizeof(one));
    m_thread.join();
    for (const auto& client : m_clients) EndClient(*client);
    m_clients.clear();
    m_listener.Reset();
    m_wake.Reset();
    m_clientEnded.Reset();
    ::unlink(m_path.c_str());
    ::unlink(LockPath(m_path).c_str());
    m_lock.Reset();
}

void BusServer::Serve() {
    using Steady = std::chrono::steady_clock;
    Steady::time_point acceptAgainAt{};
    for (;;) {
        const bool paused = m_acceptPaused;
        const bool accepting = !paused && Steady::now() >= acceptAgainAt;
        pollfd watched[] = {{m_wake.Get(), POLLIN, 0},
                            {m_listener.Get(), static_cast<short>(accepting ? POLLIN : 0), 0},
                            {m_clientEnded.Get(), POLLIN, 0}};
        int timeout = -1;
        if (paused) {
            timeout = kPausedLookMs;  // for the end of the pause
        } else if (!accepting) {
            timeout = static_cast<int>(
                std::chrono::ceil<std::chrono::milliseconds>(acceptAgainAt - Steady::now())
                    .count());
            timeout = std::max(timeout, 0);
        }
        if (::poll(watched, 3, timeout) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (watched[0].revents) return;
        // The connections that their clients closed free their descriptors
        // for the clients accepted next.
        if (watched[2].revents) {
            uint64_t ended = 0;
            [[maybe_unused]] ssize_t n = ::read(m_clientEnded.Get(), &ended, sizeof(ended));
            ReapEndedClients();
        }
        if (!(watched[1].revents & POLLIN)) continue;
        for (;;) {
            UniqueFd fd(::accept4(m_listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (fd) {
                if (PeerIsSameUser(fd.Get())) {
                    ::setsockopt(fd.Get(), SOL_SOCKET, SO_SNDTIMEO, &kSendPatience,
                                 sizeof(kSendPatience));
                    auto client = std::make_unique<Client>();
                    client->fd = std::move(fd);
                    client->lastUsed = m_requests.load();
                    Client& served = *client;
                    m_clients.push_back(std::move(client));
                    served.thread = std::thread([this, &served] { ServeClient(served); });
                }
                break;
            }
            if (errno == EINTR) continue;
            if (!OutOfDescriptors(errno)) break;
            if (!DropOldestIdle()) {
                acceptAgainAt = Steady::now() + kAcceptBackoff;
                break;
            }
        }
    }
}

}  // namespace tolk::sim
