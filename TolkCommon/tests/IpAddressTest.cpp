#include "TolkCommon/connections/IpAddress.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Reading stops at the first number out of range, which is still handed back, and the rest become
// 0: "1200.1.1.1" gives 1200, 0, 0, 0.
TEST(IpAddress, ValidAddressReadsFourNumbersUpTo999) {
    struct Case {
        const char* address;
        bool valid;
        unsigned int parts[4];
    } cases[] = {
        {"192.168.1.10", true, {192, 168, 1, 10}},
        {"300.1.1.1", true, {300, 1, 1, 1}},  // three digits pass, not only bytes
        {"1..2.3", true, {1, 0, 2, 3}},
        {"127.0.0.1:8080", true, {127, 0, 0, 1}},  // text after the fourth is not read
        {" 10.1.2.3", true, {10, 1, 2, 3}},
        {"1200.1.1.1", false, {1200, 0, 0, 0}},
        {"-1.2.3.4", false, {static_cast<unsigned int>(-1), 0, 0, 0}},
        {"99999999999999999999.1.1.1", false, {static_cast<unsigned int>(LONG_MAX), 0, 0, 0}},
        {"1.2.3", false, {1, 2, 3, 0}},
        {".1.2.3", false, {0, 0, 0, 0}},
        {"", false, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // No case expects a 7, so a part left unwritten shows up as a mismatch.
        unsigned int parts[4] = {7, 7, 7, 7};
        EXPECT_EQ(IsValidIPAddress(c.address, &parts[0], &parts[1], &parts[2], &parts[3]), c.valid)
            << c.address;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(parts[i], c.parts[i]) << c.address << " part " << i;
    }
    EXPECT_TRUE(IsValidIPAddress("10.1.2.3"));  // out-parameters are optional
}

TEST(IpAddress, ConnectCheckWantsFourPartsStartingWithDigits) {
    struct Case {
        const char* address;
        bool passes;
    } cases[] = {
        {"10.1.2.3", true}, {"10.1.2.3.4", true}, {"127.0.0.1:8080", true}, {"1x.2y.3z.4", true},
        {"10.1.2", false},  {".10.1.2.3", false}, {"10..2.3", false},       {"10.1.2.", false},
        {"a.1.2.3", false}, {"", false},          {" 10.1.2.3", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsConnectableAddress(c.address), c.passes) << c.address;
}

}  // namespace
