/*
 * Checks the interface list against the system's own answers: the loopback entry is examined in
 * detail, then each entry's index is compared with what if_nametoindex gives for its name.
 */
#include "Platform/net/NetworkInterfaces.h"

#include <net/if.h>
#include <net/if_arp.h>

#include <algorithm>

#include "Platform/testsupport/TolkTest.h"

namespace {

using NetworkInterfacesTest = tolk::testing::TolkTest;

TEST_F(NetworkInterfacesTest, ListsTheLoopbackWithItsAddressInIndexOrder) {
    // if_nametoindex returns 0 for an unknown name, since real indexes start at 1.
    if (if_nametoindex("lo") == 0) GTEST_SKIP() << "this machine has no loopback interface";
    std::vector<tolk::NetworkInterface> interfaces = tolk::ListNetworkInterfaces();
    auto loopback = std::find_if(interfaces.begin(), interfaces.end(),
                                 [](const tolk::NetworkInterface& i) { return i.name == "lo"; });
    // Must stop the test here, because the lines below dereference the iterator.
    ASSERT_NE(loopback, interfaces.end());
    EXPECT_EQ(loopback->index, if_nametoindex("lo"));
    EXPECT_EQ(loopback->hardwareType, ARPHRD_LOOPBACK);
    EXPECT_FALSE(loopback->wireless);
    EXPECT_TRUE(loopback->up);
    EXPECT_TRUE(loopback->running);
    ASSERT_FALSE(loopback->ipv4Addresses.empty());
    EXPECT_EQ(loopback->ipv4Addresses.front(), "127.0.0.1");

    // Neighbours with equal indexes would pass this check, as the comparison is strict.
    EXPECT_TRUE(std::is_sorted(interfaces.begin(), interfaces.end(),
                               [](const auto& a, const auto& b) { return a.index < b.index; }));
    for (const tolk::NetworkInterface& i : interfaces)
        EXPECT_EQ(i.index, if_nametoindex(i.name.c_str())) << i.name << ": one entry per interface";
}

}  // namespace
