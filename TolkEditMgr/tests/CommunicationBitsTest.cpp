// The option bits the configuration dialog passes to the pump-system
// servers, against an in-process stand-in registered under the server's
// ProgID: which configurations get which bit, and that a reset goes out
// once per dialog.
#include <string>
#include <vector>

#include "BuildTreePaths.h"
#include "Platform/com/ClassRegistration.h"
#include "Platform/com/InprocServer.h"
#include "Platform/testsupport/TolkTest.h"
#include "TolkEditMgr/config/CommunicationBits.h"
#include "TolkEditMgr/tests/helpers/FakePumpSystem.h"

namespace {

using Calls = std::vector<std::string>;

Calls ToAll(const char* bits) {
    Calls calls;
    for (int n = 1; n <= 4; ++n) calls.push_back("Vordel_" + std::to_string(n) + " " + bits);
    return calls;
}

class CommunicationBitsTest : public tolk::testing::TolkTest {
protected:
    void SetUp() override {
        TolkTest::SetUp();
        ASSERT_EQ(tolk::RegisterInprocServer(CLSID_FakePumpSystem, "Halvor.ZolanDLL.1",
                                             FakePumpSystem_PATH),
                  S_OK);
        void* entry = nullptr;
        ASSERT_EQ(tolk::FindInprocServerEntry(FakePumpSystem_PATH, kFakePumpSystemCalls, entry),
                  S_OK);
        m_calls = reinterpret_cast<FakePumpSystemCallsFunction>(entry)();
        m_calls->clear();
    }
    // What the stand-in heard since the last look.
    Calls Heard() { return std::exchange(*m_calls, {}); }

    Calls* m_calls = nullptr;
};

TEST_F(CommunicationBitsTest, EachBitGoesToAllFourConfigurations) {
    PassOptionBit(0x10000000);
    EXPECT_EQ(Heard(), ToAll("10000000"));

    CommunicationBits bits;
    bits.SuspendCommunications(true);
    EXPECT_EQ(Heard(), ToAll("20000000"));
    bits.SuspendCommunications(true);
    EXPECT_EQ(Heard(), ToAll("20000000"));
    bits.SuspendCommunications(false);
    EXPECT_EQ(Heard(), ToAll("10000000"));
}

TEST_F(CommunicationBitsTest, AResetGoesOutOncePerDialog) {
    CommunicationBits bits;
    bits.ResetCommunications();
    EXPECT_EQ(Heard(), ToAll("40000000"));
    bits.ResetCommunications();
    EXPECT_TRUE(Heard().empty());

    CommunicationBits next;
    next.ResetCommunications();
    EXPECT_EQ(Heard(), ToAll("40000000"));
}

TEST_F(CommunicationBitsTest, AClassThatCannotBeMadeIsSkipped) {
    // Registered at a library that is not there, and not registered at all.
    ASSERT_EQ(tolk::RegisterInprocServer(CLSID_FakePumpSystem, "Halvor.ZolanDLL.1",
                                         "/nonexistent/libZolan.so"),
              S_OK);
    CommunicationBits bits;
    bits.SuspendCommunications(true);
    ASSERT_EQ(
        tolk::UnregisterClassServer({.clsid = CLSID_FakePumpSystem, .progId = "Halvor.ZolanDLL.1"}),
        S_OK);
    bits.ResetCommunications();
    bits.SuspendCommunications(false);
    EXPECT_TRUE(Heard().empty());
}

}  // namespace
