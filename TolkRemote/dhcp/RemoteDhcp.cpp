// The DHCP responder of Remote: it answers the address requests of Halvor
// instruments and lists each of them in the instrument table; beside it, the
// listing of this computer's IPv4 addresses and the start of the stand-alone
// Halvor DHCP server.
#include <arpa/inet.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Platform/net/NetworkInterfaces.h"
#include "Platform/process/StartProgram.h"
#include "Platform/registry/RegistryKey.h"
#include "Platform/ui/MessageBox.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/ProcessCheck.h"
#include "TolkCommon/services/RegistryRead.h"
#include "TolkRemote/Remote.h"
#include "TolkRemote/dhcp/DhcpPacket.h"
#include "TolkRemote/dhcp/DhcpSocket.h"

namespace {

// Windows starts the programs listed under this key when the user logs on; FindDHCP reads the
// server's command line from it.
constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kDhcpServerValue = "HDHCP";

// The bytes of a field that a datagram of `received` bytes filled.
int ReceivedPart(unsigned int received, size_t offset, size_t size) {
    // Tested first because the unsigned subtraction would wrap. The options start at byte 240, so
    // a 300-byte datagram filled 60 of their 308 bytes, and one of 240 bytes or fewer filled none.
    if (received <= offset) return 0;
    return static_cast<int>(std::min<size_t>(received - offset, size));
}

}  // namespace

// DhcpSocket calls this on its receiving thread. The reply goes out before the options are read,
// and the instrument is listed even if sending failed. Without the magic cookie it is entered with
// just its address and communication type filled in here.
void Remote::ProcessMulticastData(unsigned int length, const bootp_s& packet) {
    InfoResponse(packet);
    InstrumentInfo instrument;
    if (HasDhcpMagicCookie(packet)) {
        // All three areas fill the same record, so a value found in `file` or `sname` replaces one
        // from `options`. A server name in `sname` does no harm: "Ha" reads as code 72 with length
        // 97, which passes the 64-byte end and stops the walk.
        GetOptions(packet.options,
                   ReceivedPart(length, offsetof(bootp_s, options), sizeof packet.options),
                   instrument);
        GetOptions(reinterpret_cast<const uint8_t*>(packet.file),
                   ReceivedPart(length, offsetof(bootp_s, file), sizeof packet.file), instrument);
        GetOptions(reinterpret_cast<const uint8_t*>(packet.sname),
                   ReceivedPart(length, offsetof(bootp_s, sname), sizeof packet.sname), instrument);
    }
    instrument.address = DottedAddress(packet.ciaddr);
    instrument.communicationType = CommunicationType::Ethernet;
    AddInstrument(instrument, false);
}

std::vector<uint8_t> Remote::InfoResponsePacket(const bootp_s& request) const {
    // Starting from a copy returns the transaction id, flags, hardware address and cookie to the
    // client as they came. The client is given the address it already has.
    bootp_s reply = request;
    reply.op = 2;
    std::memset(reply.secs, 0, sizeof reply.secs);
    std::memcpy(reply.yiaddr, request.ciaddr, sizeof reply.yiaddr);
    in_addr own{};
    // inet_pton stores the address in network order, so it is copied without conversion. If the
    // text is no IPv4 address, the field becomes zero.
    inet_pton(AF_INET, m_dhcpServerAddress.c_str(), &own);
    std::memcpy(reply.siaddr, &own.s_addr, sizeof reply.siaddr);
    const int optionBytes = SetOptions(reply.options, sizeof reply.options, kDhcpAck);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&reply);
    // Only the options just written are sent, not what remains of the request's own behind them.
    // Mask 6, router 6, message type 3, server identifier 6 and end 1 make 22 bytes, so the reply
    // has 262, or 256 without a router.
    return {bytes, bytes + kDhcpHeaderBytes + static_cast<size_t>(optionBytes)};
}

// Sends straight to the client's current address. A missing socket is logged like a failed send,
// and the caller is not told of either.
void Remote::InfoResponse(const bootp_s& request) {
    const std::vector<uint8_t> ack = InfoResponsePacket(request);
    const int error =
        m_dhcpSocket ? m_dhcpSocket->SendTo(DottedAddress(request.ciaddr), kDhcpClientPort, ack)
                     : ENOTCONN;
    if (error != 0) DiagnosticLog(DiagError, "DHCP", "Error %d sending DHCPACK", error);
}

int Remote::FindNICs() {
    const std::vector<tolk::NetworkInterface> interfaces = tolk::ListNetworkInterfaces();
    // An empty list returns before the members are touched, so an earlier count and table remain.
    if (interfaces.empty()) {
        tolk::ShowMessageBox("Error getting network interfaces", "", tolk::MessageBoxIcon::Default);
        return 0;
    }
    // Counts interfaces, while the table gets one row per address: two interfaces with two
    // addresses and one address give a count of 2 and 3 rows.
    m_interfaceCount = static_cast<int>(interfaces.size());
    m_ipAddressTable.clear();
    for (const tolk::NetworkInterface& nic : interfaces) {
        for (const std::string& address : nic.ipv4Addresses) {
            m_ipAddressTable.push_back({nic.name, address});
        }
    }
    return 1;
}

// Returns silently when the key or value cannot be read, the command line is empty or the server
// already runs; only a failed start is logged.
void Remote::FindDHCP() {
    tolk::RegistryKey run;
    if (tolk::RegistryKey::Create(kRunKey, run) != tolk::RegistryStatus::Ok) return;
    std::string commandLine;
    if (tolk::ReadRegistryText(run, kDhcpServerValue, tolk::kRegistryPathBufferSize, commandLine) !=
        tolk::RegistryStatus::Ok) {
        return;
    }
    // The split separates the program file from its arguments, as the process check below needs
    // the file alone.
    const std::vector<std::string> arguments = tolk::SplitCommandLine(commandLine);
    // A running copy of the server is recognised by its program file.
    if (arguments.empty() || IsProcessRunning(arguments[0], false)) return;
    if (!tolk::StartDetachedProgram(arguments)) {
        DiagnosticLog(DiagError, "DHCP", "The DHCP server '%.200s' could not be started",
                      arguments[0].c_str());
    }
}
