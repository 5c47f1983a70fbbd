// The DHCP responder's datagram socket. Bound to the Remote it serves, it
// receives on its own thread: each datagram (at most 548 bytes) that passes
// IsHalvorDhcpRequest goes to the Remote's ProcessMulticastData, the rest
// are dropped without a word.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <thread>

#include "Platform/io/UniqueFd.h"

class Remote;

class DhcpSocket {
public:
    explicit DhcpSocket(Remote& remote);
    // Stops receiving and closes the socket.
    ~DhcpSocket();
    DhcpSocket(const DhcpSocket&) = delete;
    DhcpSocket& operator=(const DhcpSocket&) = delete;

    // Binds to UDP `port` of the dotted `address` ("0.0.0.0": every
    // interface; port 0: any free port) and starts receiving. 0, or the
    // system's error code.
    int Open(const std::string& address, int port);
    // The port bound, 0 while closed.
    int Port() const;
    // Sends `bytes` to UDP `port` of the dotted `address`. 0, or the
    // system's error code.
    int SendTo(const std::string& address, int port, std::span<const uint8_t> bytes);
    void Close();

private:
    void ReceiveLoop();
    // Reads one datagram and hands it on when it is a Halvor request.
    void OnReceive();

    Remote& m_remote;
    tolk::UniqueFd m_socket;
    tolk::UniqueFd m_wakeup;  // written to end the receiving thread
    std::thread m_receiver;
};
