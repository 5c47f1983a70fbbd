/*
 * Feeds a fixed list of six interfaces to the adapter and configuration tables and compares the
 * records with hand-written values. Both tables keep the order of the list, so the tests address a
 * record by its position, and position n means the same interface in both. The last test builds
 * the tables without a list, from the machine it runs on, and so relies only on the loopback
 * entry.
 */
#include "TolkCommon/network/NetworkAdapters.h"

#include <net/if.h>

#include "Platform/testsupport/TolkTest.h"

namespace {

using NetworkAdaptersTest = tolk::testing::TolkTest;

// The mix matters: up and running, up but not running (wlan0), and down (eth1), with two, one or
// no addresses. Expected rows below follow this order, so a new entry belongs at the end or shifts
// them.
std::vector<tolk::NetworkInterface> FakeInterfaces() {
    // name, index, hardware type, wireless, up, running, IPv4 addresses
    return {
        {"lo", 1, 772, false, true, true, {"127.0.0.1"}},
        {"eth0", 2, 1, false, true, true, {"192.168.5.7", "10.1.1.1"}},
        {"wlan0", 3, 1, true, true, false, {}},
        {"eth1", 4, 1, false, false, false, {}},
        {"ppp0", 12, 512, false, true, true, {"10.64.0.2"}},
        {"tun0", 13, 65534, false, true, true, {"10.8.0.1"}},
    };
}

TEST_F(NetworkAdaptersTest, AdaptersCarryTypeAndConnectionState) {
    NetworkAdapters adapters(FakeInterfaces());
    // An interface that is up but not running counts as media disconnected with error 0; only the
    // one that is not up also reports kDeviceDisabled.
    struct Expected {
        const char* name;
        const char* type;
        uint16_t typeId;
        uint16_t status;
        uint32_t error;
    } expected[] = {
        {"lo", "", 0, Win32_NetworkAdapter::kConnected, 0},
        {"eth0", "Ethernet 802.3", 0, Win32_NetworkAdapter::kConnected, 0},
        {"wlan0", "Wireless", 9, Win32_NetworkAdapter::kMediaDisconnected, 0},
        {"eth1", "Ethernet 802.3", 0, Win32_NetworkAdapter::kDisconnected,
         Win32_NetworkAdapter::kDeviceDisabled},
        {"ppp0", "Wide Area Network (WAN)", 3, Win32_NetworkAdapter::kConnected, 0},
        {"tun0", "", 0, Win32_NetworkAdapter::kConnected, 0},
    };
    // Fatal on purpose: the loop indexes `expected` by adapter position, so a longer table would
    // read past the array.
    ASSERT_EQ(adapters.Count(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < adapters.Count(); ++i) {
        const Win32_NetworkAdapter& adapter = adapters[i];
        const Expected& e = expected[i];
        EXPECT_EQ(adapter.m_strName, e.name);
        EXPECT_EQ(adapter.m_strNetConnectionID, e.name);
        EXPECT_EQ(adapter.m_strAdapterType, e.type) << e.name;
        EXPECT_EQ(adapter.m_wAdapterTypeID, e.typeId) << e.name;
        EXPECT_EQ(adapter.m_wNetConnectionStatus, e.status) << e.name;
        EXPECT_EQ(adapter.m_dwConfigManagerErrorCode, e.error) << e.name;
    }
}

TEST_F(NetworkAdaptersTest, EveryAdapterHasAConfigurationWithItsFirstAddress) {
    NetworkAdapterConfigurations configurations(FakeInterfaces());
    ASSERT_EQ(configurations.Count(), 6);
    EXPECT_EQ(configurations[1].m_strSettingID, "eth0");
    EXPECT_EQ(configurations[1].m_strIPAddress, "192.168.5.7");
    // The number is the interface index 2 padded to eight digits, not the position 1.
    EXPECT_EQ(configurations[1].m_strCaption, "[00000002] eth0");
    EXPECT_EQ(configurations[2].m_strSettingID, "wlan0");
    EXPECT_EQ(configurations[2].m_strIPAddress, "") << "an adapter without an address is listed";
    EXPECT_EQ(configurations.Select(5)->m_strIPAddress, "10.8.0.1");

    // These lie just outside the valid positions 0 to 5.
    for (int index : {-1, 6}) {
        EXPECT_EQ(configurations.Select(index), nullptr);
        EXPECT_EQ(configurations[index].m_strSettingID, "") << "the empty record, not an error";
        EXPECT_EQ(&configurations[index], &configurations[-1]);
    }
}

TEST_F(NetworkAdaptersTest, ThisMachineListsItsLoopback) {
    if (if_nametoindex("lo") == 0) GTEST_SKIP() << "this machine has no loopback interface";
    NetworkAdapters adapters;
    NetworkAdapterConfigurations configurations;
    ASSERT_EQ(adapters.Count(), configurations.Count());
    int lo = 0;
    while (lo < adapters.Count() && adapters[lo].m_strName != "lo") ++lo;
    // The search stops at Count() when nothing matches, and that position must not be used below.
    ASSERT_LT(lo, adapters.Count());
    EXPECT_EQ(adapters[lo].m_wNetConnectionStatus, Win32_NetworkAdapter::kConnected);
    EXPECT_EQ(configurations[lo].m_strSettingID, "lo");
    EXPECT_EQ(configurations[lo].m_strIPAddress, "127.0.0.1");
}

}  // namespace
