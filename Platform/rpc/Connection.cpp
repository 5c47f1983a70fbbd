#include "Platform/rpc/Connection.h"

#include <sys/socket.h>

#include <cerrno>

#include "Platform/io/UnixSocket.h"

namespace tolk::rpc {

namespace {
// The most one read takes off the socket.
constexpr size_t kChunk = 65536;
}  // namespace

Connection::Connection(UniqueFd socket) : m_socket(std::move(socket)), m_chunk(kChunk, '\0') {}

Connection::~Connection() {
    ::shutdown(m_socket.Get(), SHUT_RDWR);
}

bool Connection::Alive() {
    std::unique_lock hold(m_stateLock);
    if (m_alive && !m_reading && m_replies.empty()) ReadAsReader(hold, false);
    return m_alive;
}

bool Connection::Call(Message request, Message& reply) {
    std::unique_lock hold(m_stateLock);
    if (!m_alive) return false;
    do ++m_lastCallId;
    while (m_lastCallId == 0 || m_replies.count(m_lastCallId));
    const uint32_t callId = m_lastCallId;
    request.callId = callId;
    m_replies[callId];
    hold.unlock();
    Send(request);
    hold.lock();
    // No time-out: the server answers, or its end closes the connection.
    for (;;) {
        auto waiting = m_replies.find(callId);
        if (waiting->second) {
            reply = std::move(*waiting->second);
            m_replies.erase(waiting);
            return true;
        }
        if (!m_alive) {
            m_replies.erase(waiting);
            return false;
        }
        if (m_reading)
            m_answered.wait(hold);
        else
            ReadAsReader(hold, true);
    }
}

void Connection::Send(const Message& message) {
    const std::string frame = EncodeFrame(message);
    std::lock_guard hold(m_sendLock);
    {
        std::lock_guard state(m_stateLock);
        if (!m_alive) return;
    }
    // A failed send means the server is gone; the next read sees the end too.
    if (!SendAll(m_socket.Get(), frame)) ::shutdown(m_socket.Get(), SHUT_RDWR);
}

HRESULT Connection::EndReason() {
    std::lock_guard hold(m_stateLock);
    return m_endReason;
}

void Connection::ReadAsReader(std::unique_lock<std::mutex>& hold, bool wait) {
    m_reading = true;
    hold.unlock();
    const bool going = ReadReplies(wait);
    hold.lock();
    m_reading = false;
    if (!going) {
        ::shutdown(m_socket.Get(), SHUT_RDWR);
        m_alive = false;
    }
    // A waiter whose reply came returns; another one takes the reading over.
    m_answered.notify_all();
}

bool Connection::ReadReplies(bool wait) {
    ssize_t n;
    do n = ::recv(m_socket.Get(), m_chunk.data(), m_chunk.size(), wait ? 0 : MSG_DONTWAIT);
    while (n < 0 && errno == EINTR);
    if (n < 0 && !wait && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (n <= 0) return false;
    m_received.Append(std::string_view(m_chunk.data(), static_cast<size_t>(n)));
    std::string body;
    FrameBuffer::Next next;
    while ((next = m_received.Take(body)) == FrameBuffer::Next::Body) {
        std::optional<Message> reply = DecodeBody(body);
        std::lock_guard hold(m_stateLock);
        if (reply && reply->kind == Kind::Reply && reply->callId == 0 && FAILED(reply->hr)) {
            m_endReason = reply->hr;
            return false;
        }
        auto waiting =
            reply && reply->kind == Kind::Reply ? m_replies.find(reply->callId) : m_replies.end();
        // A reply to no call of ours is as bad as one that does not decode.
        if (waiting == m_replies.end() || waiting->second.has_value()) return false;
        waiting->second = std::move(*reply);
    }
    return next == FrameBuffer::Next::More;
}

}  // namespace tolk::rpc
