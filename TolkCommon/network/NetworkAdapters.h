// The network adapters of this computer and their configurations, one record
// per interface the kernel lists, with the fields (and the values) the
// instrument core expects from the system's adapter inventory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/net/NetworkInterfaces.h"

// One network adapter.
struct Win32_NetworkAdapter {
    std::string m_strName;                    // the interface name
    std::string m_strAdapterType;             // "Ethernet 802.3", "Wireless"...; empty when unknown
    std::string m_strNetConnectionID;         // the connection's name: the interface name
    uint16_t m_wAdapterTypeID = 0;            // 0 Ethernet 802.3, 9 Wireless...; 0 when unknown
    uint16_t m_wNetConnectionStatus = 0;      // kDisconnected, kConnected, kMediaDisconnected
    uint32_t m_dwConfigManagerErrorCode = 0;  // 0 working, kDeviceDisabled when switched off

    static constexpr uint16_t kDisconnected = 0;
    static constexpr uint16_t kConnected = 2;
    static constexpr uint16_t kMediaDisconnected = 7;
    static constexpr uint32_t kDeviceDisabled = 22;
};

// The IPv4 configuration of one adapter.
struct Win32_NetworkAdapterConfiguration {
    std::string m_strSettingID;  // the interface name
    std::string m_strIPAddress;  // its first IPv4 address; empty when it has none
    std::string m_strCaption;    // "[%08u] <name>" with the interface index
};

// A list of records read once, at construction.
template <class Record>
class NetworkRecordList {
public:
    int Count() const { return static_cast<int>(m_records.size()); }
    // The record at `index`, null when there is none.
    const Record* Select(int index) const {
        return index >= 0 && index < Count() ? &m_records[static_cast<size_t>(index)] : nullptr;
    }
    // The record at `index`, or an empty record when there is none.
    const Record& operator[](int index) const {
        static const Record empty;
        const Record* record = Select(index);
        return record ? *record : empty;
    }

protected:
    std::vector<Record> m_records;
};

class NetworkAdapters : public NetworkRecordList<Win32_NetworkAdapter> {
public:
    // The adapters of this computer.
    NetworkAdapters();
    // The adapters of the given interfaces.
    explicit NetworkAdapters(const std::vector<tolk::NetworkInterface>& interfaces);
};

class NetworkAdapterConfigurations : public NetworkRecordList<Win32_NetworkAdapterConfiguration> {
public:
    // The configurations of this computer's adapters.
    NetworkAdapterConfigurations();
    // The configurations of the given interfaces.
    explicit NetworkAdapterConfigurations(const std::vector<tolk::NetworkInterface>& interfaces);
};
