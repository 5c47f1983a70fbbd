// The DHCP responder's parts of Remote, opened up for tests, and a request
// as a Halvor instrument sends it.
#pragma once

#include <arpa/inet.h>

#include <cstring>
#include <string>
#include <vector>

#include "TolkRemote/Remote.h"
#include "TolkRemote/dhcp/DhcpPacket.h"
#include "TolkRemote/dhcp/DhcpSocket.h"

namespace remote_testing {

using Bytes = std::vector<uint8_t>;

class Responder : public Remote {
public:
    using Remote::FindDHCP;
    using Remote::FindNICs;
    using Remote::GetOptions;
    using Remote::InfoResponsePacket;
    using Remote::LocalIpAddress;
    using Remote::ProcessMulticastData;
    using Remote::SetOptions;

    // The responder's own address, subnet mask and router (none when empty),
    // dotted.
    void Configure(const std::string& own, const std::string& mask, const std::string& router) {
        m_dhcpServerAddress = own;
        m_subnetMask = HostOrder(mask);
        m_routerFlag = !router.empty();
        m_routerAddress = m_routerFlag ? HostOrder(router) : 0;
    }
    int OpenSocket(const std::string& address, int port) {
        m_dhcpSocket = std::make_unique<DhcpSocket>(*this);
        return m_dhcpSocket->Open(address, port);
    }
    int SocketPort() const { return m_dhcpSocket->Port(); }
    const std::vector<LocalIpAddress>& IpAddressTable() const { return m_ipAddressTable; }
    int InterfaceCount() const { return m_interfaceCount; }

    static uint32_t HostOrder(const std::string& dotted) {
        in_addr address{};
        inet_pton(AF_INET, dotted.c_str(), &address);
        return ntohl(address.s_addr);
    }
};

// A request from the instrument at 10.0.0.5 with a Halvor hardware address,
// the magic cookie and `options` at the start of the option area.
inline bootp_s Request(const Bytes& options = {255}) {
    bootp_s request{};
    request.op = 1;
    request.htype = 1;
    request.hlen = 6;
    const uint8_t xid[] = {0xDE, 0xAD, 0xBE, 0xEF};
    std::memcpy(request.xid, xid, 4);
    request.secs[1] = 9;
    const uint8_t client[] = {10, 0, 0, 5};
    std::memcpy(request.ciaddr, client, 4);
    const uint8_t hardware[] = {0x00, 0x50, 0xC2, 0x12, 0x34, 0x56};
    std::memcpy(request.chaddr, hardware, 6);
    std::memcpy(request.magic, kDhcpMagicCookie, 4);
    std::memcpy(request.options, options.data(), std::min(options.size(), sizeof request.options));
    return request;
}

// An option (or sub-option): code, length, value.
inline Bytes Option(uint8_t code, const Bytes& value) {
    Bytes option{code, static_cast<uint8_t>(value.size())};
    option.insert(option.end(), value.begin(), value.end());
    return option;
}
inline Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}
inline Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes joined;
    for (const Bytes& part : parts) joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

}  // namespace remote_testing
