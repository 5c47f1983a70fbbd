// A datagram sent to the DHCP server port, as the responder takes it: made a
// packet, tested for a Halvor instrument's request, and, with the magic
// cookie, read for the identity in each field that carries options, as far
// as the datagram filled it.
//
// Input: the datagram.
#include <algorithm>
#include <cstring>
#include <vector>

#include "TolkRemote/Remote.h"
#include "TolkRemote/dhcp/DhcpPacket.h"
#include "fuzz/FuzzInput.h"

namespace {

class OptionReader : public Remote {
public:
    using Remote::GetOptions;
};

// The option area of `field` that a datagram of `received` bytes filled.
void ReadOptions(const void* field, size_t offset, size_t fieldSize, size_t received,
                 FlashHeader& identity) {
    const size_t filled = received > offset ? std::min(received - offset, fieldSize) : 0;
    OptionReader::GetOptions(static_cast<const uint8_t*>(field), static_cast<int>(filled),
                             identity);
}

template <size_t N>
void CheckText(const char (&text)[N]) {
    tolk::fuzz::Check(strnlen(text, N) < N, "an option text ends inside its field");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The datagram as a receiver holds it.
    const std::vector<uint8_t> datagram(data, data + size);
    const bootp_s packet = DhcpPacketFrom(datagram);
    // From the client port of the address the request names, as an
    // instrument sends it.
    IsHalvorDhcpRequest(packet, size, DottedAddress(packet.ciaddr), kDhcpClientPort);
    if (!HasDhcpMagicCookie(packet)) return 0;
    FlashHeader identity;
    ReadOptions(packet.options, offsetof(bootp_s, options), sizeof packet.options, size, identity);
    ReadOptions(packet.file, offsetof(bootp_s, file), sizeof packet.file, size, identity);
    ReadOptions(packet.sname, offsetof(bootp_s, sname), sizeof packet.sname, size, identity);
    CheckText(identity.name);
    CheckText(identity.version);
    CheckText(identity.serialNumber);
    return 0;
}
