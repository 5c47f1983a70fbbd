/*
 * Turns a datagram into a bootp_s and decides whether the responder should answer it. The filter
 * compares addresses as dotted text made by DottedAddress. The magic cookie is a separate test, so
 * a request without one can still pass the filter.
 */
#include "TolkRemote/dhcp/DhcpPacket.h"

#include <algorithm>
#include <cstring>

#include "Platform/text/Format.h"

bootp_s DhcpPacketFrom(std::span<const uint8_t> datagram) {
    // Fields that a short datagram does not reach stay zero.
    bootp_s packet{};
    // An empty datagram has no data pointer to copy from.
    if (!datagram.empty())
        std::memcpy(&packet, datagram.data(), std::min(datagram.size(), sizeof packet));
    return packet;
}

std::string DottedAddress(const uint8_t (&address)[4]) {
    return tolk::Format("%u.%u.%u.%u", address[0], address[1], address[2], address[3]);
}

bool IsHalvorDhcpRequest(const bootp_s& packet, size_t received, const std::string& senderAddress,
                         int senderPort) {
    if (received == 0 || senderPort != kDhcpClientPort) return false;
    if (packet.op != 1 || packet.htype != 1 || packet.hlen != 6) return false;
    const uint8_t* hardware = packet.chaddr;
    if (std::all_of(hardware, hardware + 6, [](uint8_t b) { return b == 0; })) return false;
    // The bytes are added as int, so the sum does not wrap at 256; the expected value is 80 + 194
    // = 274.
    if (hardware[0] + hardware[1] + hardware[2] != kHalvorHardwareSum) return false;
    const std::string client = DottedAddress(packet.ciaddr);
    if (client == "0.0.0.0" || senderAddress != client) return false;
    // A name may fill all 64 bytes without a NUL, so the length is bounded by the field.
    const size_t nameLength = strnlen(packet.sname, sizeof packet.sname);
    return nameLength == 0 || std::string(packet.sname, nameLength) == kHalvorDhcpServerName;
}

bool HasDhcpMagicCookie(const bootp_s& packet) {
    return std::equal(std::begin(packet.magic), std::end(packet.magic),
                      std::begin(kDhcpMagicCookie));
}
