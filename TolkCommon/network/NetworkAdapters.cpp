/*
 * Turns the kernel's network interfaces into adapter and configuration records. Both list classes
 * walk their interfaces in order and add one record for each, through AdapterOf or
 * ConfigurationOf, so equal indexes match when both are built from the same vector. The default
 * constructors each list the interfaces anew, so two such lists are separate snapshots.
 */
#include "TolkCommon/network/NetworkAdapters.h"

#include "Platform/text/Format.h"

namespace {

struct AdapterType {
    uint16_t hardwareType;  // ARPHRD_*
    uint16_t id;
    const char* text;
};

// The link types that have a name in the adapter inventory; others (the
// loopback, tunnels) have none.
constexpr AdapterType kAdapterTypes[] = {
    {1, 0, "Ethernet 802.3"}, {800, 1, "Token Ring 802.5"},
    {774, 2, "FDDI"},         {512, 3, "Wide Area Network (WAN)"},
    {7, 6, "ARCNET"},         {19, 8, "ATM"},
    {24, 13, "1394"},
};
constexpr AdapterType kWireless = {1, 9, "Wireless"};

const AdapterType* TypeOf(const tolk::NetworkInterface& interface) {
    // Tested before the table: a wireless interface may report hardware type 1 as well, and the
    // table would then call it "Ethernet 802.3".
    if (interface.wireless) return &kWireless;
    for (const AdapterType& type : kAdapterTypes) {
        if (type.hardwareType == interface.hardwareType) return &type;
    }
    return nullptr;
}

Win32_NetworkAdapter AdapterOf(const tolk::NetworkInterface& interface) {
    Win32_NetworkAdapter adapter;
    adapter.m_strName = interface.name;
    adapter.m_strNetConnectionID = interface.name;
    // Without a match the text stays empty and the identifier stays 0, which is also the Ethernet
    // identifier; only the text tells the two apart.
    if (const AdapterType* type = TypeOf(interface)) {
        adapter.m_strAdapterType = type->text;
        adapter.m_wAdapterTypeID = type->id;
    }
    // A down interface gets status 0 and error code 22. One that is up keeps error code 0 and gets
    // status 2 when running, or 7 when not.
    if (!interface.up) {
        adapter.m_wNetConnectionStatus = Win32_NetworkAdapter::kDisconnected;
        adapter.m_dwConfigManagerErrorCode = Win32_NetworkAdapter::kDeviceDisabled;
    } else {
        adapter.m_wNetConnectionStatus = interface.running
                                             ? Win32_NetworkAdapter::kConnected
                                             : Win32_NetworkAdapter::kMediaDisconnected;
    }
    return adapter;
}

Win32_NetworkAdapterConfiguration ConfigurationOf(const tolk::NetworkInterface& interface) {
    Win32_NetworkAdapterConfiguration configuration;
    configuration.m_strSettingID = interface.name;
    if (!interface.ipv4Addresses.empty()) configuration.m_strIPAddress = interface.ipv4Addresses[0];
    // The index is padded with zeros to eight digits: index 3 named eth0 gives "[00000003] eth0".
    configuration.m_strCaption = tolk::Format("[%08u] %s", interface.index, interface.name.c_str());
    return configuration;
}

}  // namespace

NetworkAdapters::NetworkAdapters() : NetworkAdapters(tolk::ListNetworkInterfaces()) {}

NetworkAdapters::NetworkAdapters(const std::vector<tolk::NetworkInterface>& interfaces) {
    for (const tolk::NetworkInterface& interface : interfaces)
        m_records.push_back(AdapterOf(interface));
}

NetworkAdapterConfigurations::NetworkAdapterConfigurations()
    : NetworkAdapterConfigurations(tolk::ListNetworkInterfaces()) {}

NetworkAdapterConfigurations::NetworkAdapterConfigurations(
    const std::vector<tolk::NetworkInterface>& interfaces) {
    for (const tolk::NetworkInterface& interface : interfaces)
        m_records.push_back(ConfigurationOf(interface));
}
