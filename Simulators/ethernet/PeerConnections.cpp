#include "Simulators/ethernet/PeerConnections.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace tolk::sim {

namespace {

// The connection the calling thread serves: its owner and its number there.
thread_local PeerConnections* t_owner = nullptr;
thread_local uint64_t t_peer = 0;

// Whether a request starts on `socket` within `seconds` (the wait between the
// requests of a kept connection).
bool RequestComes(int socket, time_t seconds) {
    pollfd look{socket, POLLIN, 0};
    int ready = 0;
    do {
        ready = ::poll(&look, 1, static_cast<int>(seconds * 1000));
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

}  // namespace

PeerConnections::PeerConnections(Clock::Duration patience)
    : m_patience(patience), m_watcher([this] { Watch(); }) {}

PeerConnections::~PeerConnections() {
    shutdown();
    {
        std::lock_guard hold(m_lock);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_watcher.join();
}

void PeerConnections::enqueue(std::function<void()> serve) {
    uint64_t peer = 0;
    {
        std::lock_guard hold(m_lock);
        peer = ++m_lastPeer;
        m_peers[peer] = Peer{-1, GetClock().Now() + m_patience};
        ++m_serving;
        ++m_changes;
    }
    m_changed.notify_all();
    std::thread([this, peer, serve = std::move(serve)] {
        t_owner = this;
        t_peer = peer;
        serve();
        std::lock_guard hold(m_lock);
        --m_serving;
        m_changed.notify_all();
    }).detach();
}

// The server has stopped listening: the connections waiting for their peer's
// next request are shut down rather than left to run out their keep-alive.
void PeerConnections::shutdown() {
    std::unique_lock hold(m_lock);
    for (auto& [number, peer] : m_peers) {
        if (!peer.deadline || peer.socket < 0) continue;
        ::shutdown(peer.socket, SHUT_RDWR);
        peer.deadline.reset();
    }
    m_changed.wait(hold, [this] { return m_serving == 0; });
}

void PeerConnections::Serving(int socket) {
    if (t_owner) t_owner->Attach(t_peer, socket);
}

void PeerConnections::Closing() {
    if (t_owner) t_owner->Detach(t_peer);
}

void PeerConnections::RequestRead() {
    if (t_owner) t_owner->Arm(t_peer, false);
}

void PeerConnections::AnswerSent() {
    if (t_owner) t_owner->Arm(t_peer, true);
}

void PeerConnections::Attach(uint64_t peer, int socket) {
    {
        std::lock_guard hold(m_lock);
        m_peers[peer].socket = socket;
        ++m_changes;
    }
    m_changed.notify_all();
}

void PeerConnections::Detach(uint64_t peer) {
    {
        std::lock_guard hold(m_lock);
        m_peers.erase(peer);
        ++m_changes;
    }
    m_changed.notify_all();
}

void PeerConnections::Arm(uint64_t peer, bool waiting) {
    {
        std::lock_guard hold(m_lock);
        auto found = m_peers.find(peer);
        if (found == m_peers.end()) return;
        found->second.deadline =
            waiting ? std::optional(GetClock().Now() + m_patience) : std::nullopt;
        ++m_changes;
    }
    m_changed.notify_all();
}

// Shuts down the connections whose patience has run out; the thread serving
// one then sees its peer gone and ends it. A socket is shut down only while
// its entry holds it, so never after the server closed it; one whose
// patience ran out before the server handed it over is shut down when it is.
void PeerConnections::Watch() {
    std::unique_lock hold(m_lock);
    while (!m_stopping) {
        std::optional<Clock::TimePoint> next;
        const Clock::TimePoint now = GetClock().Now();
        for (auto& [number, peer] : m_peers) {
            if (!peer.deadline) continue;
            if (*peer.deadline <= now) {
                if (peer.socket < 0) continue;
                ::shutdown(peer.socket, SHUT_RDWR);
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

PeerServer::PeerServer(Clock::Duration patience) {
    new_task_queue = [patience] { return new PeerConnections(patience); };
}

// cpp-httplib's own serving of a connection (a keep-alive loop around
// process_request, with a stream of its own for each request, until the
// server stops), with the socket handed to the connection's watcher for as
// long as it is open.
bool PeerServer::process_and_close_socket(socket_t sock) {
    PeerConnections::Serving(sock);
    bool served = false;
    for (size_t left = keep_alive_max_count_;
         left > 0 && svr_sock_ != INVALID_SOCKET && RequestComes(sock, keep_alive_timeout_sec_);
         --left) {
        bool closed = false;
        served = httplib::detail::process_client_socket(
            sock, read_timeout_sec_, read_timeout_usec_, write_timeout_sec_, write_timeout_usec_,
            [&](httplib::Stream& stream) {
                return process_request(stream, left == 1, closed, nullptr);
            });
        if (!served || closed) break;
    }
    PeerConnections::Closing();
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return served;
}

}  // namespace tolk::sim
