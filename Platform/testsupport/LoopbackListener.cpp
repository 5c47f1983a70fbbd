/*
 * Opens a TCP listener that only this machine can reach. The bind leaves the port at zero, so the
 * system picks a free one, and getsockname then writes the choice back into the same address.
 */
#include "Platform/testsupport/LoopbackListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <stdexcept>

namespace tolk::testing {

UniqueFd ListenOnLoopback(int backlog, int& port) {
    UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (!listener.IsValid() ||
        ::bind(listener.Get(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener.Get(), backlog) != 0 ||
        ::getsockname(listener.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("no loopback listener");
    }
    // The address holds the port in network byte order.
    port = ntohs(address.sin_port);
    return listener;
}

}  // namespace tolk::testing
