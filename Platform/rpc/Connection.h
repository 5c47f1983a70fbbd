// A client's connection to one server program: any thread sends a request
// and waits for the reply that carries its call id, while one reader thread
// takes the replies off the socket and hands each to its waiter.
//
// The connection ends when the server closes it (it exited or was killed),
// when the server sends a frame that does not decode, or when the connection
// is destroyed; every waiting and later call then fails. A waiting thread
// only waits: it runs nothing else meanwhile.
//
// Locks: the send lock is held for the writing of one frame; the state lock
// guards the replies and the end, and is never held while sending or
// reading.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "Platform/io/UniqueFd.h"
#include "Platform/rpc/Frames.h"

namespace tolk::rpc {

class Connection {
public:
    // Takes over a connected, blocking socket and starts reading from it.
    explicit Connection(UniqueFd socket);
    // Ends the connection and waits for its reader.
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool Alive() const;
    // Sends `request` under a new call id and waits for its reply; false
    // when the connection ends first.
    bool Call(Message request, Message& reply);
    // Sends a message that has no reply; nothing once the connection ended.
    void Send(const Message& message);

private:
    void Read();
    void End();

    UniqueFd m_socket;
    std::mutex m_sendLock;
    mutable std::mutex m_stateLock;
    std::condition_variable m_answered;
    bool m_alive = true;
    uint32_t m_lastCallId = 0;
    std::map<uint32_t, std::optional<Message>> m_replies;  // by call id, empty until answered
    std::thread m_reader;
};

}  // namespace tolk::rpc
