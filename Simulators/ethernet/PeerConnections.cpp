#include "Simulators/ethernet/PeerConnections.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <filesystem>

namespace tolk::sim {

namespace {

// The connection the calling thread serves: its owner and its socket.
thread_local PeerConnections* t_owner = nullptr;
thread_local ino_t t_socket = 0;

int LocalPort(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        address.sin_family != AF_INET)
        return -1;
    return ntohs(address.sin_port);
}

bool Connected(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    return ::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
}

}  // namespace

PeerConnections::PeerConnections(int port, Clock::Duration patience)
    : m_port(port), m_patience(patience), m_watcher([this] { Watch(); }) {}

PeerConnections::~PeerConnections() {
    shutdown();
    {
        std::lock_guard hold(m_lock);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_watcher.join();
}

// The server hands over a task that serves the socket it has just accepted,
// without naming it: the socket is the one connected socket of the server's
// port that is new.
void PeerConnections::enqueue(std::function<void()> serve) {
    const std::map<ino_t, int> fresh = NewSockets();
    const ino_t socket = fresh.empty() ? 0 : fresh.begin()->first;
    {
        std::lock_guard hold(m_lock);
        for (const auto& [inode, fd] : fresh)
            m_peers[inode] = Peer{fd, GetClock().Now() + m_patience};
        ++m_serving;
        ++m_changes;
    }
    m_changed.notify_all();
    std::thread([this, socket, serve = std::move(serve)] {
        t_owner = this;
        t_socket = socket;
        serve();
        std::lock_guard hold(m_lock);
        m_peers.erase(socket);
        --m_serving;
        m_changed.notify_all();
    }).detach();
}

void PeerConnections::shutdown() {
    std::unique_lock hold(m_lock);
    m_changed.wait(hold, [this] { return m_serving == 0; });
}

void PeerConnections::RequestRead() {
    if (t_owner) t_owner->Arm(t_socket, false);
}

void PeerConnections::AnswerSent() {
    if (t_owner) t_owner->Arm(t_socket, true);
}

std::map<ino_t, int> PeerConnections::NewSockets() const {
    std::map<ino_t, int> fresh;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        const int fd = std::atoi(entry.path().filename().c_str());
        struct stat status {};
        if (::fstat(fd, &status) != 0 || !S_ISSOCK(status.st_mode)) continue;
        if (LocalPort(fd) != m_port || !Connected(fd)) continue;
        std::lock_guard hold(m_lock);
        if (m_peers.count(status.st_ino) == 0) fresh.emplace(status.st_ino, fd);
    }
    return fresh;
}

void PeerConnections::Arm(ino_t socket, bool waiting) {
    {
        std::lock_guard hold(m_lock);
        auto peer = m_peers.find(socket);
        if (peer == m_peers.end()) return;
        peer->second.deadline =
            waiting ? std::optional(GetClock().Now() + m_patience) : std::nullopt;
        ++m_changes;
    }
    m_changed.notify_all();
}

// Closes the connections whose patience has run out (the socket, checked to
// be the peer's still); the thread serving one then sees its peer gone and
// ends it.
void PeerConnections::Watch() {
    std::unique_lock hold(m_lock);
    while (!m_stopping) {
        std::optional<Clock::TimePoint> next;
        const Clock::TimePoint now = GetClock().Now();
        for (auto& [inode, peer] : m_peers) {
            if (!peer.deadline) continue;
            struct stat status {};
            if (*peer.deadline <= now) {
                if (::fstat(peer.fd, &status) == 0 && status.st_ino == inode)
                    ::shutdown(peer.fd, SHUT_RDWR);
                peer.deadline.reset();
            } else if (!next || *peer.deadline < *next) {
                next = peer.deadline;
            }
        }
        const uint64_t seen = m_changes;
        const auto changed = [&] { return m_stopping || m_changes != seen; };
        if (next) {
            GetClock().WaitUntil(hold, m_changed, *next, changed);
        } else {
            m_changed.wait(hold, changed);
        }
    }
}

}  // namespace tolk::sim
