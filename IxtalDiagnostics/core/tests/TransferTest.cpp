// Transfer against the Ixtal pump model over loopback, through the real
// Remote: which Remote call each direction makes, the reply delay, the
// error codes, and the pump's mutex held by another process.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "BuildTreePaths.h"
#include "IxtalDiagnostics/core/CodeTables.h"
#include "IxtalDiagnostics/core/DiagPackets.h"
#include "IxtalDiagnostics/core/DiagnosticsApp.h"
#include "IxtalDiagnostics/testsupport/DiagnosticsFixture.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/TolkTest.h"
#include "TolkCommon/connections/EthernetProtocol.h"
#include "TolkRemote/tests/RemoteFixture.h"

namespace {

using namespace std::chrono_literals;
using namespace ixtal;
using remote_testing::PacketBytes;

constexpr int kReceive = 0, kSend = 1;
constexpr bool kLock = true;

class TransferTest : public tolk::testing::TolkTest {
protected:
    void SetUp() override {
        TolkTest::SetUp();
        diag_testing::ConfigurePump(1, m_pump.Address());
        ASSERT_TRUE(m_app.InitApplication(""));
        ASSERT_EQ(m_app.CurrentPump(), 1);
    }
    // The packets uploaded to the pump, in order.
    std::vector<std::string> Uploads() const {
        std::vector<std::string> bodies;
        for (const auto& request : m_pump.instrument.Requests()) {
            if (request.method == "PUT") bodies.push_back(request.body);
        }
        return bodies;
    }

    diag_testing::SimulatedPump m_pump;
    remote_testing::ShownBoxes m_boxes;
    CVordelDiagnosticsApp m_app;
};

TEST_F(TransferTest, EachDirectionMakesItsRemoteCall) {
    // A send with a request: the packet goes up, the reply is dropped.
    IdentifyPacket identify(120);
    EXPECT_NE(m_app.Transfer(kSend, IxtalCommand::IdentifyOn, &identify, nullptr, kLock), 0);
    EXPECT_EQ(m_pump.model.IdentifySeconds(), 120u);
    // A send without packets: the empty request.
    EXPECT_NE(m_app.Transfer(kSend, IxtalCommand::ResetPump, nullptr, nullptr, kLock), 0);
    // A read decodes the reply.
    m_pump.model.SetState(6);
    PumpStatusPacket status;
    EXPECT_NE(m_app.Transfer(kReceive, IxtalCommand::GetStatus, nullptr, &status, kLock), 0);
    EXPECT_EQ(status.m_status.state, 6);
    // A send with only a reply packet sends the empty request and decodes.
    SystemInfoPacket info;
    EXPECT_NE(m_app.Transfer(kSend, IxtalCommand::GetSystemInfo, nullptr, &info, kLock), 0);
    EXPECT_STREQ(info.m_info.serialNumber, "IX-0001");
    // Any other direction sends nothing.
    EXPECT_EQ(m_app.Transfer(2, IxtalCommand::GetStatus, nullptr, &status, kLock), 0);

    EXPECT_EQ(Uploads(),
              (std::vector<std::string>{PacketBytes(40, std::string("\x78\x00\x00\x00", 4)),
                                        std::string("\x03\x00\x06\x00\x09\x00", 6), PacketBytes(21),
                                        PacketBytes(6)}));
    // Packets wait 500 ms for their reply; a plain command 25 ms.
    std::vector<tolk::Clock::Duration> pauses = Clock().Sleeps();
    pauses.erase(pauses.begin());  // the start-up's second under the mutex
    EXPECT_EQ(pauses, (std::vector<tolk::Clock::Duration>{500ms, 25ms, 500ms, 500ms}));
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(TransferTest, DisabledPollingSendsNoRead) {
    m_app.SetPollingEnabled(false);
    PumpStatusPacket status;
    EXPECT_EQ(m_app.Transfer(kReceive, IxtalCommand::GetStatus, nullptr, &status, kLock), 0);
    EXPECT_TRUE(m_pump.instrument.Requests().empty());
    EXPECT_EQ(m_app.GetLastErrorCode(), 0);
    EXPECT_TRUE(m_boxes.Texts().empty());
}

// An error reply gives 0 and keeps the code for its text; a serial number
// that does not fit its packet is not sent at all.
TEST_F(TransferTest, FailuresKeepTheirErrorCode) {
    m_pump.model.SetErrorReply(IxtalCommand::GetPumpDetail, 1011);
    PumpDetailPacket detail;
    EXPECT_EQ(m_app.Transfer(kReceive, IxtalCommand::GetPumpDetail, nullptr, &detail, kLock), 0);
    std::string text;
    bool known = false;
    GetErrorText(m_app.GetLastErrorCode(), text, known);
    EXPECT_EQ(text, "Unknown command");
    EXPECT_TRUE(known);
    EXPECT_EQ(m_app.GetLastErrorCode(), 0);

    ixtal::SerialNumberPacket serial(std::string(82, 'S').c_str());
    EXPECT_EQ(m_app.Transfer(kSend, IxtalCommand::SetSerialNumber, &serial, nullptr, kLock), 0);
    EXPECT_EQ(serial.GetStream().OvfStatus(), 1);
    EXPECT_EQ(Uploads().size(), 1u);
    EXPECT_EQ(m_pump.model.SerialNumber(), "IX-0001");
}

TEST(ErrorTextTest, KnownAndUnknownCodes) {
    struct Case {
        int code;
        const char* text;
        bool known;
    };
    const Case cases[] = {{1000, "Stream error", true},
                          {1016, "Previous load not completed, try cycling power.", true},
                          {27971, "Cmdmon is currently running", true},
                          {7, "Unknown error: 7", false},
                          {0, "Unknown error: 0", false}};
    for (const Case& c : cases) {
        std::string text;
        bool known = !c.known;
        GetErrorText(c.code, text, known);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(known, c.known) << c.code;
    }
}

// "Ethernet communication failure!" comes once when exchanges stop getting
// replies, and never for a transfer that got one.
TEST_F(TransferTest, CommunicationFailureShownOnceWhenRepliesStop) {
    PumpStatusPacket status;
    EXPECT_NE(m_app.Transfer(kReceive, IxtalCommand::GetStatus, nullptr, &status, kLock), 0);
    m_pump.instrument.Stop();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(m_app.Transfer(kReceive, IxtalCommand::GetStatus, nullptr, &status, kLock), 0);
    }
    std::vector<std::string> texts = m_boxes.Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Ethernet communication failure!"), 1);
}

// A process that holds the pump's mutex holds off every exchange with the
// pump until it lets go.
TEST_F(TransferTest, AnotherHolderOfThePumpMutexHoldsOffTheExchange) {
    tolk::testing::ChildProcess holder(PlatformTestChild_PATH,
                                       {"mutex", ethernet::EthernetMutexName(m_pump.Address())});
    ASSERT_EQ(holder.ReadLine(), "held");
    auto transfer = std::async(std::launch::async, [this] {
        PumpStatusPacket status;
        return m_app.Transfer(kReceive, IxtalCommand::GetStatus, nullptr, &status, kLock);
    });
    const auto start = Clock().Elapsed();
    AdvanceUntil([&] { return Clock().Elapsed() - start >= 20s; });
    EXPECT_TRUE(m_pump.instrument.Requests().empty());
    EXPECT_EQ(m_app.WaitingTransfers(), 1);
    holder.CloseInput();
    EXPECT_EQ(holder.Wait(), 0);
    EXPECT_NE(transfer.get(), 0);
    EXPECT_EQ(m_pump.Commands(), std::vector<int>{21});
}

}  // namespace
