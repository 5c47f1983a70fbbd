/*
 * Receives DHCP requests on a thread of its own and sends replies through the same UDP socket.
 * Open starts ReceiveLoop, which waits on the socket and on an eventfd; OnReceive filters each
 * datagram and calls the Remote on that thread. Close signals the eventfd, joins the thread and
 * only then gives up both descriptors.
 */
#include "TolkRemote/dhcp/DhcpSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <exception>

#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkRemote/Remote.h"
#include "TolkRemote/dhcp/DhcpPacket.h"

namespace {

// The dotted address and port as a socket address; false when the text is
// no IPv4 address.
bool SocketAddress(const std::string& address, int port, sockaddr_in& out) {
    out = {};
    out.sin_family = AF_INET;
    out.sin_port = htons(static_cast<uint16_t>(port));
    return inet_pton(AF_INET, address.c_str(), &out.sin_addr) == 1;
}

}  // namespace

DhcpSocket::DhcpSocket(Remote& remote) : m_remote(remote) {}

DhcpSocket::~DhcpSocket() {
    Close();
}

// An open socket is closed first, and the members are set only after bind has succeeded, so a
// refused address or port leaves the object closed.
int DhcpSocket::Open(const std::string& address, int port) {
    Close();
    sockaddr_in local{};
    if (!SocketAddress(address, port, local)) return EINVAL;
    tolk::UniqueFd socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    tolk::UniqueFd wakeup(::eventfd(0, EFD_CLOEXEC));
    if (!socket || !wakeup) return errno;
    // Without this option the system refuses to send to a broadcast address.
    const int on = 1;
    ::setsockopt(socket.Get(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    if (::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        return errno;
    }
    // Both descriptors must be in place before the thread starts, because ReceiveLoop uses them at
    // once.
    m_socket = std::move(socket);
    m_wakeup = std::move(wakeup);
    m_receiver = std::thread([this] { ReceiveLoop(); });
    return 0;
}

int DhcpSocket::Port() const {
    sockaddr_in local{};
    socklen_t size = sizeof local;
    // After an Open with port 0 this yields the port the system chose.
    if (!m_socket || ::getsockname(m_socket.Get(), reinterpret_cast<sockaddr*>(&local), &size)) {
        return 0;
    }
    return ntohs(local.sin_port);
}

int DhcpSocket::SendTo(const std::string& address, int port, std::span<const uint8_t> bytes) {
    if (!m_socket) return ENOTCONN;
    sockaddr_in peer{};
    if (!SocketAddress(address, port, peer)) return EINVAL;
    ssize_t sent = ::sendto(m_socket.Get(), bytes.data(), bytes.size(), 0,
                            reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
    if (sent < 0) return errno;
    return static_cast<size_t>(sent) == bytes.size() ? 0 : EMSGSIZE;
}

// Must not run on the receiving thread, for instance from within ProcessMulticastData, since a
// thread cannot join itself. Calling it again on a closed socket does nothing more.
void DhcpSocket::Close() {
    // The thread stays joinable even if its loop has already ended on a poll error, and it must be
    // joined before m_receiver can take a new one.
    if (m_receiver.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t woken = ::write(m_wakeup.Get(), &one, sizeof one);
        m_receiver.join();
    }
    m_socket.Reset();
    m_wakeup.Reset();
}

void DhcpSocket::ReceiveLoop() {
    for (;;) {
        // Waiting for a datagram has no time limit; only Close ends it.
        pollfd waits[2] = {{m_socket.Get(), POLLIN, 0}, {m_wakeup.Get(), POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Tested before the socket, so waiting datagrams cannot delay Close. The eventfd is never
        // read and therefore stays signalled.
        if (waits[1].revents != 0) return;
        if (waits[0].revents != 0) OnReceive();
    }
}

void DhcpSocket::OnReceive() {
    uint8_t datagram[sizeof(bootp_s)];
    sockaddr_in sender{};
    socklen_t senderSize = sizeof sender;
    // The system may drop a datagram after poll has announced it; a blocking call would then hang
    // here, where the wakeup cannot reach it. Longer datagrams are cut to the array's 548 bytes.
    ssize_t received = ::recvfrom(m_socket.Get(), datagram, sizeof datagram, MSG_DONTWAIT,
                                  reinterpret_cast<sockaddr*>(&sender), &senderSize);
    if (received <= 0) return;
    char senderText[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &sender.sin_addr, senderText, sizeof senderText);
    const auto length = static_cast<size_t>(received);
    const bootp_s packet = DhcpPacketFrom({datagram, length});
    if (!IsHalvorDhcpRequest(packet, length, senderText, ntohs(sender.sin_port))) return;
    // An exception that left the thread function would terminate the whole process.
    try {
        m_remote.ProcessMulticastData(static_cast<unsigned int>(length), packet);
    } catch (const std::exception& e) {
        DiagnosticLog(DiagError, "DHCP", "Exception handling a request: %s", e.what());
    }
}
