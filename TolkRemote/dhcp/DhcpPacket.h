// The DHCP/BOOTP packet of the DHCP responder and the test that picks the
// requests of Halvor instruments out of everything sent to the server port.
// Multi-byte fields are in network byte order and kept as bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

struct bootp_s {
    uint8_t op;     // 1 request, 2 reply
    uint8_t htype;  // 1 Ethernet
    uint8_t hlen;   // 6 for Ethernet
    uint8_t hops;
    uint8_t xid[4];
    uint8_t secs[2];
    uint8_t flags[2];
    uint8_t ciaddr[4];  // the client's current address
    uint8_t yiaddr[4];  // "your address"
    uint8_t siaddr[4];  // the server's address
    uint8_t giaddr[4];
    uint8_t chaddr[16];  // the client's hardware address, first 6 bytes used
    char sname[64];      // server name; also scanned for options
    char file[128];      // also scanned for options
    uint8_t magic[4];    // 63 82 53 63
    uint8_t options[308];
};
static_assert(sizeof(bootp_s) == 548, "bootp_s is the wire layout");

inline constexpr int kDhcpServerPort = 67;
inline constexpr int kDhcpClientPort = 68;
// Everything before the options.
inline constexpr size_t kDhcpHeaderBytes = offsetof(bootp_s, options);
inline constexpr uint8_t kDhcpMagicCookie[4] = {0x63, 0x82, 0x53, 0x63};
inline constexpr uint8_t kDhcpAck = 5;
// The server name an instrument may ask for.
inline constexpr const char* kHalvorDhcpServerName = "Halvor_DHCP:Server";
// The network interfaces of Halvor instruments: the first three bytes of
// their hardware address add up to this.
inline constexpr int kHalvorHardwareSum = 0x00 + 0x50 + 0xC2;

// A received datagram as a packet: at most sizeof(bootp_s) bytes, the rest
// zero.
bootp_s DhcpPacketFrom(std::span<const uint8_t> datagram);

// "a.b.c.d".
std::string DottedAddress(const uint8_t (&address)[4]);

// Whether the responder answers a datagram of `received` bytes from
// `senderAddress`:`senderPort`: a request (op 1) from the client port of an
// Ethernet interface (type 1, length 6) whose hardware address is not zero
// and belongs to a Halvor instrument, that has an address of its own and
// sends from it, and asks for no server or for the Halvor one.
bool IsHalvorDhcpRequest(const bootp_s& packet, size_t received, const std::string& senderAddress,
                         int senderPort);

// The packet has the DHCP magic cookie.
bool HasDhcpMagicCookie(const bootp_s& packet);
