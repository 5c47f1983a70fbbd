#include "Platform/rpc/Connection.h"

#include <sys/socket.h>

#include <cerrno>

#include "Platform/io/UnixSocket.h"

namespace tolk::rpc {

Connection::Connection(UniqueFd socket) : m_socket(std::move(socket)) {
    m_reader = std::thread([this] { Read(); });
}

Connection::~Connection() {
    ::shutdown(m_socket.Get(), SHUT_RDWR);
    m_reader.join();
}

bool Connection::Alive() const {
    std::lock_guard hold(m_stateLock);
    return m_alive;
}

bool Connection::Call(Message request, Message& reply) {
    {
        std::lock_guard hold(m_stateLock);
        if (!m_alive) return false;
        do ++m_lastCallId;
        while (m_lastCallId == 0 || m_replies.count(m_lastCallId));
        request.callId = m_lastCallId;
        m_replies[request.callId];
    }
    Send(request);
    std::unique_lock hold(m_stateLock);
    // No time-out: the server answers, or its end closes the connection.
    m_answered.wait(hold, [&] { return m_replies[request.callId].has_value() || !m_alive; });
    std::optional<Message> answer = std::move(m_replies[request.callId]);
    m_replies.erase(request.callId);
    if (!answer) return false;
    reply = std::move(*answer);
    return true;
}

void Connection::Send(const Message& message) {
    const std::string frame = EncodeFrame(message);
    std::lock_guard hold(m_sendLock);
    if (!Alive()) return;
    // A failed send means the server is gone; the reader sees the end too.
    if (!SendAll(m_socket.Get(), frame)) ::shutdown(m_socket.Get(), SHUT_RDWR);
}

void Connection::Read() {
    FrameBuffer buffer;
    std::string body;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::recv(m_socket.Get(), chunk, sizeof(chunk), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        buffer.Append(std::string_view(chunk, static_cast<size_t>(n)));
        FrameBuffer::Next next = FrameBuffer::Next::More;
        bool bad = false;
        while (!bad && (next = buffer.Take(body)) == FrameBuffer::Next::Body) {
            std::optional<Message> reply = DecodeBody(body);
            std::lock_guard hold(m_stateLock);
            auto waiting = reply && reply->kind == Kind::Reply ? m_replies.find(reply->callId)
                                                               : m_replies.end();
            // A reply to no call of ours is as bad as one that does not decode.
            bad = waiting == m_replies.end() || waiting->second.has_value();
            if (!bad) {
                waiting->second = std::move(*reply);
                m_answered.notify_all();
            }
        }
        if (bad || next == FrameBuffer::Next::TooLarge) break;
    }
    End();
}

void Connection::End() {
    ::shutdown(m_socket.Get(), SHUT_RDWR);
    std::lock_guard hold(m_stateLock);
    m_alive = false;
    m_answered.notify_all();
}

}  // namespace tolk::rpc
