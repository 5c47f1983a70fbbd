// A client's connection to one server program: any thread sends a request
// and waits for the reply that carries its call id. There is no reader
// thread: a waiting caller reads the socket itself while no other caller
// does, hands each reply it cuts off to its waiter, and gives the reading
// up once its own reply came, so that a single caller's reply reaches it
// without passing through another thread.
//
// The connection ends when the server closes it (it exited or was killed),
// when the server sends a frame that does not decode or a reply to no call
// of ours (call id 0 carrying the server's reason), or when the connection
// is destroyed; every waiting and later call then fails. While no call waits, Alive looks whether
// the server has closed it. A waiting thread only waits and reads: it runs nothing else meanwhile.
//
// Locks: the send lock is held for the writing of one frame; the state lock
// guards the replies, the reading role and the end, and is never held while
// sending or reading. The frame buffer belongs to the thread that reads.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

#include "Platform/com/HResult.h"
#include "Platform/io/UniqueFd.h"
#include "Platform/rpc/Frames.h"

namespace tolk::rpc {

class Connection {
public:
    // Takes over a connected, blocking socket.
    explicit Connection(UniqueFd socket);
    // Ends the connection.
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Whether the connection still serves; while no call waits, it first
    // takes in what the server sent (its close, or bytes it had no cause
    // to send, which end the connection).
    bool Alive();
    // Sends `request` under a new call id and waits for its reply; false
    // when the connection ends first.
    bool Call(Message request, Message& reply);
    // Sends a message that has no reply; nothing once the connection ended.
    void Send(const Message& message);
    // What a call that the end of the connection failed answers: the
    // failure the server sent as its reason (the reply to no call, id 0,
    // that a server refusing the connection sends), else RPC_E_DISCONNECTED.
    HRESULT EndReason();

private:
    // Reads what the socket holds (waiting for it unless `wait` is false)
    // and hands out the replies in it; false once the connection is to end.
    // Only the thread that holds the reading role calls it.
    bool ReadReplies(bool wait);
    // Takes the reading role (the state lock held in `hold`), reads with
    // it released, and gives the role back, waking the other waiters.
    void ReadAsReader(std::unique_lock<std::mutex>& hold, bool wait);

    UniqueFd m_socket;
    std::mutex m_sendLock;
    std::mutex m_stateLock;
    std::condition_variable m_answered;
    bool m_alive = true;
    bool m_reading = false;  // a thread reads the socket
    HRESULT m_endReason = RPC_E_DISCONNECTED;
    uint32_t m_lastCallId = 0;
    std::map<uint32_t, std::optional<Message>> m_replies;  // by call id, empty until answered
    // What the reading thread has received and not yet cut into replies.
    FrameBuffer m_received;
    std::string m_chunk;
};

}  // namespace tolk::rpc
