// One client's connection to a server program (see Server.h): the
// dispatching thread watches its socket, queues what arrives as its own
// messages and handles them against the connection's table of objects and
// its server locks.
//
// Everything of a served connection belongs to the dispatching thread,
// which alone reads and sends, and never waits for a client: the socket does
// not block; a reply that the client does not take at once waits in the
// connection's own queue and goes out as the socket drains. A client that
// lets more than kReplyBacklog bytes of replies wait is ended as one that
// died.
//
// Memory held for clients is bounded: a frame is read only as far as its
// announced length can be that of a request of the client (a Call must name
// one of its objects); and what the connections of the process hold of
// frames under way beyond kOwnFrameBytes each may not pass kPartialFrameBytes
// together: the connection that would pass it is ended.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "Platform/com/CComPtr.h"
#include "Platform/com/ClassFactory.h"
#include "Platform/io/UniqueFd.h"
#include "Platform/rpc/Frames.h"

namespace tolk::rpc {

// How long a new connection may take to send its first whole request
// before it is closed, on the real clock (the patience of other processes):
// connections that never ask anything would keep real clients out.
inline constexpr int kFirstRequestSeconds = 5;
// Bytes of replies that may wait unread before a further reply ends the
// connection.
inline constexpr size_t kReplyBacklog = 1u << 20;
// Bytes of a frame under way that each connection may hold of its own.
inline constexpr size_t kOwnFrameBytes = 64u << 10;
// Bytes beyond their own that the connections of the process may hold of
// frames under way, together.
inline constexpr size_t kPartialFrameBytes = kMaxFrame;

// The class object that serves creations of `clsid` while its endpoint is
// open; null once it was revoked (or never served).
CComPtr<IClassFactory> OpenClassObject(REFCLSID clsid);

class ServerConnection : public std::enable_shared_from_this<ServerConnection> {
public:
    // Serves an accepted, non-blocking socket, its messages run on the
    // thread `dispatcher`; the connection lives while that thread watches
    // its socket or a queued message needs it. `served` counts the live
    // connections of the endpoint: one more while this one lives.
    static std::weak_ptr<ServerConnection> Serve(UniqueFd socket, uint32_t dispatcher,
                                                 std::shared_ptr<std::atomic<int>> served);
    // Ends a connection that has not sent a whole request since it was
    // accepted, with a line to the log; on any thread.
    static void EndIfIdle(const std::weak_ptr<ServerConnection>& connection);
    // Ends every connection of the process as if its client had gone: what
    // each client held is released on its dispatching thread.
    static void EndAll();

    ServerConnection(UniqueFd socket, uint32_t dispatcher,
                     std::shared_ptr<std::atomic<int>> served);
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

private:
    struct Entry {
        CComPtr<IUnknown> object;  // the interface `iid` of the object
        IID iid{};
    };
    struct Lock {
        CComPtr<IClassFactory> classObject;
        uint32_t count = 0;
    };

    // All on the dispatching thread. Takes in what the socket holds.
    void Read();
    // Queues the whole requests received; false when the connection is to
    // end (a frame that cannot be a request of this client).
    bool TakeRequests();
    // Whether the frame under way can still be a request of this client.
    bool Plausible(const FrameBuffer::Partial& frame) const;
    // Charges what is held of the frame under way beyond the connection's
    // own bytes to the process's bound; false when it does not fit.
    bool HoldPartialFrame();
    void Handle(const Message& message);
    HRESULT Create(const Message& request, uint32_t& object);
    HRESULT LockServer(const Message& request);
    HRESULT QueryInterface(const Message& request, uint32_t& object);
    // Whether the call's arguments decoded.
    bool Call(const Message& request, Message& reply);
    uint32_t Add(CComPtr<IUnknown> object, REFIID iid);
    void Reply(Message reply);
    // Sends what waits as far as the socket takes it, and watches for room
    // while something still waits.
    void Flush();
    // Ends the connection for a client that broke the protocol, or hands
    // it `why` (a reason for the log) when it broke a bound.
    void Refuse(const char* why = nullptr);
    // Releases what the client held, once it has gone.
    void Drop();

    UniqueFd m_socket;
    const uint32_t m_dispatcher;
    const std::shared_ptr<std::atomic<int>> m_served;
    const pid_t m_peer;          // the client's process, for the log
    bool m_tookRequest = false;  // a whole request has come
    FrameBuffer m_received;
    size_t m_charged = 0;              // bytes charged to the process's bound
    std::deque<std::string> m_unsent;  // whole frames, the first partly sent
    size_t m_sentOfFirst = 0;
    size_t m_unsentBytes = 0;
    bool m_awaitingRoom = false;
    std::map<uint32_t, Entry> m_objects;
    uint32_t m_lastObject = 0;
    std::map<CLSID, Lock> m_locks;
    bool m_ended = false;
};

}  // namespace tolk::rpc
