// The connections of a simulated instrument's HTTP server (a task queue of
// cpp-httplib): each is served on a thread of its own, so that slow peers
// never hold up the others, and a peer must hand over each whole request
// within a patience on the suite's clock: a connection that stays idle, or
// trickles its request, past it is closed. The patience waits while the
// instrument answers a request (from RequestRead to AnswerSent, on the
// connection's thread).
#pragma once

#include <httplib.h>
#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "Platform/clock/Clock.h"

namespace tolk::sim {

class PeerConnections final : public httplib::TaskQueue {
public:
    // For the server listening at `port`.
    PeerConnections(int port, Clock::Duration patience);
    ~PeerConnections() override;

    // Called by the server right after it accepted a connection.
    void enqueue(std::function<void()> serve) override;
    // Waits for every connection to end.
    void shutdown() override;

    // On a connection's thread: its request is read, the answer is being made.
    static void RequestRead();
    // On a connection's thread: the answer went out; the next request must
    // come within the patience.
    static void AnswerSent();

private:
    struct Peer {
        int fd;
        std::optional<Clock::TimePoint> deadline;
    };

    // The connected sockets of the server that no peer entry holds yet.
    std::map<ino_t, int> NewSockets() const;
    void Arm(ino_t socket, bool waiting);
    void Watch();

    const int m_port;
    const Clock::Duration m_patience;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    uint64_t m_changes = 0;  // of the peers and their deadlines
    std::map<ino_t, Peer> m_peers;
    size_t m_serving = 0;  // connections whose threads run
    bool m_stopping = false;
    std::thread m_watcher;
};

}  // namespace tolk::sim
