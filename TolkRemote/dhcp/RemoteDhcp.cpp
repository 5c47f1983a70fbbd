// The DHCP responder of Remote: it answers the address requests of Halvor
// instruments and lists each of them in the instrument table; beside it, the
// listing of this computer's IPv4 addresses and the start of the stand-alone
// Halvor DHCP server.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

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

constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kDhcpServerValue = "HDHCP";

// The bytes of a field that a datagram of `received` bytes filled.
int ReceivedPart(unsigned int received, size_t offset, size_t size) {
    if (received <= offset) return 0;
    return static_cast<int>(std::min<size_t>(received - offset, size));
}

uint32_t HostOrder(const sockaddr* address) {
    return ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
}

}  // namespace

void Remote::ProcessMulticastData(unsigned int length, const bootp_s& packet) {
    InfoResponse(packet);
    InstrumentInfo instrument;
    if (HasDhcpMagicCookie(packet)) {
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
    bootp_s reply = request;
    reply.op = 2;
    std::memset(reply.secs, 0, sizeof reply.secs);
    std::memcpy(reply.yiaddr, request.ciaddr, sizeof reply.yiaddr);
    in_addr own{};
    inet_pton(AF_INET, m_dhcpServerAddress.c_str(), &own);
    std::memcpy(reply.siaddr, &own.s_addr, sizeof reply.siaddr);
    const int optionBytes = SetOptions(reply.options, sizeof reply.options, kDhcpAck);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&reply);
    return {bytes, bytes + kDhcpHeaderBytes + static_cast<size_t>(optionBytes)};
}

void Remote::InfoResponse(const bootp_s& request) {
    const std::vector<uint8_t> ack = InfoResponsePacket(request);
    const int error =
        m_dhcpSocket ? m_dhcpSocket->SendTo(DottedAddress(request.ciaddr), kDhcpClientPort, ack)
                     : ENOTCONN;
    if (error != 0) DiagnosticLog(DiagError, "DHCP", "Error %d sending DHCPACK", error);
}

int Remote::FindNICs() {
    struct if_nameindex* interfaces = if_nameindex();
    if (interfaces == nullptr) {
        tolk::ShowMessageBox("Error getting network interfaces", "", tolk::MessageBoxIcon::Default);
        return 0;
    }
    int count = 0;
    while (interfaces[count].if_index != 0) ++count;
    if_freenameindex(interfaces);
    m_interfaceCount = count;

    m_ipAddressTable.clear();
    ifaddrs* addresses = nullptr;
    if (getifaddrs(&addresses) != 0) return 1;  // no address table to read
    try {
        for (const ifaddrs* a = addresses; a != nullptr; a = a->ifa_next) {
            if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET) continue;
            m_ipAddressTable.push_back({a->ifa_name, HostOrder(a->ifa_addr),
                                        a->ifa_netmask != nullptr ? HostOrder(a->ifa_netmask) : 0});
        }
    } catch (const std::bad_alloc&) {
        freeifaddrs(addresses);
        m_ipAddressTable.clear();
        tolk::ShowMessageBox("error allocating memory", "", tolk::MessageBoxIcon::Default);
        return 0;
    }
    freeifaddrs(addresses);
    return 1;
}

void Remote::FindDHCP() {
    tolk::RegistryKey run;
    if (tolk::RegistryKey::Create(kRunKey, run) != tolk::RegistryStatus::Ok) return;
    std::string commandLine;
    if (tolk::ReadRegistryText(run, kDhcpServerValue, tolk::kRegistryPathBufferSize, commandLine) !=
        tolk::RegistryStatus::Ok) {
        return;
    }
    const std::vector<std::string> arguments = tolk::SplitCommandLine(commandLine);
    // A running copy of the server is recognised by its program file.
    if (arguments.empty() || IsProcessRunning(arguments[0], false)) return;
    if (!tolk::StartDetachedProgram(arguments)) {
        DiagnosticLog(DiagError, "DHCP", "The DHCP server '%.200s' could not be started",
                      arguments[0].c_str());
    }
}
