// The connections of a simulated instrument's HTTP server (PeerServer, a
// cpp-httplib server): each is served on a thread of its own, so that slow
// peers never hold up the others, and a peer must hand over each whole
// request within a patience on the suite's clock: a connection that stays
// idle, or trickles its request, past it is shut down. The patience starts
// when the server accepts the connection, and waits while the instrument
// answers a request (from RequestRead to AnswerSent, on the connection's
// thread).
#pragma once

#include <httplib.h>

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
    explicit PeerConnections(Clock::Duration patience);
    ~PeerConnections() override;

    // Called by the server right after it accepted a connection.
    void enqueue(std::function<void()> serve) override;
    // Once the server stops: shuts down the connections that wait for a
    // request and waits for every connection to end.
    void shutdown() override;

    // On a connection's thread, by the server: the connection's socket,
    // before its first request is read. It stays open until Closing.
    static void Serving(int socket);
    // On a connection's thread, by the server, before it closes the socket:
    // the socket is no longer shut down when the patience runs out.
    static void Closing();
    // On a connection's thread: its request is read, the answer is being made.
    static void RequestRead();
    // On a connection's thread: the answer went out; the next request must
    // come within the patience.
    static void AnswerSent();

private:
    struct Peer {
        int socket = -1;  // until the server hands it over
        std::optional<Clock::TimePoint> deadline;
    };

    void Attach(uint64_t peer, int socket);
    void Detach(uint64_t peer);
    void Arm(uint64_t peer, bool waiting);
    void Watch();

    const Clock::Duration m_patience;
    std::mutex m_lock;
    std::condition_variable m_changed;
    uint64_t m_changes = 0;  // of the peers and their deadlines
    uint64_t m_lastPeer = 0;
    std::map<uint64_t, Peer> m_peers;  // by the number enqueue gave the connection
    size_t m_serving = 0;              // connections whose threads run
    bool m_stopping = false;
    std::thread m_watcher;
};

// A cpp-httplib server whose connections PeerConnections serves: it hands
// each connection's socket over while it serves it.
class PeerServer final : public httplib::Server {
public:
    explicit PeerServer(Clock::Duration patience);

private:
    bool process_and_close_socket(socket_t sock) override;
};

}  // namespace tolk::sim
