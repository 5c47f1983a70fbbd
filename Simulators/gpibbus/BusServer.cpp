#include "Simulators/gpibbus/BusServer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>

#include "Platform/io/FileLock.h"
#include "Platform/io/UnixSocket.h"

namespace tolk::sim {

namespace {

// How long the bus waits for a client to take its reply.
constexpr timeval kSendPatience{5, 0};
// How long the bus stops accepting when it is out of descriptors and has no
// idle client to drop.
constexpr std::chrono::milliseconds kAcceptBackoff(100);
// How often a paused server looks whether it may serve again.
constexpr int kPausedLookMs = 20;

// One client connection: the bytes received so far, and when it was last
// used (in the bus's own count of events).
struct Client {
    UniqueFd fd;
    std::string in;
    uint64_t lastUsed = 0;
};

// Takes what the client sent and answers every whole request in it; false
// when the connection is done with (closed, broken or talking nonsense).
bool ServeClient(GpibBus& bus, Client& client) {
    char chunk[65536];
    ssize_t n = ::recv(client.fd.Get(), chunk, sizeof(chunk), 0);
    if (n < 0 && errno == EINTR) return true;
    if (n <= 0) return false;
    client.in.append(chunk, static_cast<size_t>(n));
    while (client.in.size() >= 4) {
        uint32_t length = gpibwire::FrameLength(client.in.data());
        if (length > gpibwire::kMaxBody) return false;
        if (client.in.size() < 4 + length) break;
        auto request = gpibwire::DecodeRequest(std::string_view(client.in).substr(4, length));
        client.in.erase(0, 4 + length);
        gpibwire::Reply reply;
        reply.outcome = gpibwire::Outcome::BadRequest;
        if (request) reply = bus.Handle(*request);
        if (!SendAll(client.fd.Get(), gpibwire::Frame(gpibwire::EncodeReply(reply)))) return false;
    }
    return true;
}

// Closes the client that waits between requests and was used least
// recently; false when every client is in the middle of a request.
bool DropOldestIdle(std::map<int, Client>& clients) {
    auto oldest = clients.end();
    for (auto it = clients.begin(); it != clients.end(); ++it) {
        if (it->second.in.empty() &&
            (oldest == clients.end() || it->second.lastUsed < oldest->second.lastUsed)) {
            oldest = it;
        }
    }
    if (oldest == clients.end()) return false;
    clients.erase(oldest);
    return true;
}

bool OutOfDescriptors(int error) {
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

}  // namespace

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
    if (!m_wake) return fail(std::string("eventfd: ") + std::strerror(errno));
    m_thread = std::thread([this] { Serve(); });
    return true;
}

void BusServer::Stop() {
    if (!m_thread.joinable()) return;
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(m_wake.Get(), &one, sizeof(one));
    m_thread.join();
    m_listener.Reset();
    m_wake.Reset();
    ::unlink(m_path.c_str());
    ::unlink(LockPath(m_path).c_str());
    m_lock.Reset();
}

void BusServer::Serve() {
    using Steady = std::chrono::steady_clock;
    std::map<int, Client> clients;
    uint64_t events = 0;
    Steady::time_point acceptAgainAt{};
    for (;;) {
        const bool paused = m_paused;
        const bool accepting = !paused && Steady::now() >= acceptAgainAt;
        std::vector<pollfd> watched{
            {m_wake.Get(), POLLIN, 0},
            {m_listener.Get(), static_cast<short>(accepting ? POLLIN : 0), 0}};
        if (!paused) {
            for (auto& [fd, client] : clients) watched.push_back({fd, POLLIN, 0});
        }
        int timeout = -1;
        if (paused) {
            timeout = kPausedLookMs;  // for the end of the pause
        } else if (!accepting) {
            timeout = static_cast<int>(
                std::chrono::ceil<std::chrono::milliseconds>(acceptAgainAt - Steady::now())
                    .count());
            timeout = std::max(timeout, 0);
        }
        if (::poll(watched.data(), watched.size(), timeout) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (watched[0].revents) return;
        ++events;
        for (size_t i = 2; i < watched.size(); ++i) {
            if (!watched[i].revents) continue;
            Client& client = clients[watched[i].fd];
            client.lastUsed = events;
            if (!ServeClient(m_bus, client)) clients.erase(watched[i].fd);
        }
        // Clients are served first: dropping one below may free its
        // descriptor number for the client accepted next.
        if (!(watched[1].revents & POLLIN)) continue;
        for (;;) {
            UniqueFd fd(::accept4(m_listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (fd) {
                if (PeerIsSameUser(fd.Get())) {
                    ::setsockopt(fd.Get(), SOL_SOCKET, SO_SNDTIMEO, &kSendPatience,
                                 sizeof(kSendPatience));
                    int key = fd.Get();
                    clients[key] = Client{std::move(fd), {}, events};
                }
                break;
            }
            if (errno == EINTR) continue;
            if (!OutOfDescriptors(errno)) break;
            if (!DropOldestIdle(clients)) {
                acceptAgainAt = Steady::now() + kAcceptBackoff;
                break;
            }
        }
    }
}

}  // namespace tolk::sim
