// Remote on the simulated IEEE-488 bus, with a scripted device at address 7.
#include <functional>
#include <future>
#include <string>

#include "BuildTreePaths.h"
#include "Platform/ipc/NamedMutex.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/TolkTest.h"
#include "Simulators/gpibbus/TestBus.h"
#include "TolkCommon/bus/BusPort.h"
#include "TolkRemote/Remote.h"
#include "TolkRemote/tests/RemoteFixture.h"

namespace {

using namespace std::chrono_literals;
using remote_testing::kCommand21;
using remote_testing::NumberPayload;
using remote_testing::PacketBytes;
using tolk::sim::ScriptedDevice;

class RemoteGpibTest : public tolk::testing::TolkTest {
protected:
    static constexpr int kAddress = 7;

    void SetUp() override {
        TolkTest::SetUp();
        m_bus = std::make_unique<tolk::sim::TestBus>();
        m_device = m_bus->AddScriptedDevice(kAddress);
        m_device->SetEcho(false);
        m_remote.SetCommunicationType(CommunicationType::Gpib);
        ASSERT_EQ(m_remote.SetAddress(kAddress), 1);
    }
    void TearDown() override {
        m_bus.reset();
        TolkTest::TearDown();
    }

    std::unique_ptr<tolk::sim::TestBus> m_bus;
    std::shared_ptr<ScriptedDevice> m_device;
    Remote m_remote;
};

TEST_F(RemoteGpibTest, SetAddressOpensOnceAndWaitsEachTime) {
    EXPECT_EQ(m_device->InterfaceClears(), 1);
    EXPECT_EQ(Clock().Sleeps(), (std::vector<tolk::Clock::Duration>{2000ms}));
    EXPECT_EQ(m_remote.SetAddress(kAddress), 1);
    EXPECT_EQ(m_device->InterfaceClears(), 1);
    EXPECT_EQ(Clock().Sleeps(), (std::vector<tolk::Clock::Duration>{2000ms, 2000ms}));
    EXPECT_EQ(m_remote.GetGpibAddress(), kAddress);
}

// Modules that bind again after the bus was lost wait for it to settle
// once between them, and not again until the bus is back; on a healthy bus
// each binding waits.
TEST_F(RemoteGpibTest, BindingsAgainWhileTheBusIsLostWaitOnceBetweenThem) {
    Remote other;
    other.SetCommunicationType(CommunicationType::Gpib);
    ASSERT_EQ(other.SetAddress(kAddress), 1);
    m_device->On(kCommand21, PacketBytes(0));
    const auto waitsFor = [&](const std::function<void()>& bindings) {
        const size_t before = Clock().Sleeps().size();
        bindings();
        return Clock().Sleeps().size() - before;
    };
    const auto bindBoth = [&] {
        EXPECT_EQ(m_remote.SetAddress(kAddress), 1);
        EXPECT_EQ(other.SetAddress(kAddress), 1);
    };
    EXPECT_EQ(waitsFor(bindBoth), 2u) << "healthy bus";

    m_bus->Pause();
    EXPECT_EQ(WhileTimeMoves([this] { return m_remote.SendCommand(21); }), 0);
    EXPECT_EQ(waitsFor(bindBoth), 1u) << "the first poll after the loss";
    EXPECT_EQ(waitsFor(bindBoth), 0u) << "a later poll within the loss";

    m_bus->Resume();
    EXPECT_EQ(m_remote.SendCommand(21), 6);
    EXPECT_EQ(waitsFor(bindBoth), 2u) << "the bus is back";
}

TEST_F(RemoteGpibTest, PacketsGoWithEndAndRepliesAreRead) {
    m_device->On(kCommand21, PacketBytes(0));
    EXPECT_EQ(m_remote.SendCommand(21), 6);
    auto received = m_device->Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].bytes, kCommand21);
    EXPECT_TRUE(received[0].end);
    EXPECT_EQ(received[0].secondary, tolk::sim::kNoSecondary);

    const std::string request = PacketBytes(30, std::string("\x04\x03\x02\x01", 4));
    m_device->On(request, PacketBytes(0, std::string("\x78\x56\x34\x12", 4)));
    NumberPayload out(0x01020304);
    NumberPayload in;
    EXPECT_EQ(m_remote.SendAndReceiveData(30, &out, &in, 0), 14);
    EXPECT_EQ(in.Value(), 0x12345678u);
}

TEST_F(RemoteGpibTest, TransferFailures) {
    // A reply too short to be a packet.
    m_device->On(PacketBytes(5), "\x01\x02\x03");
    EXPECT_EQ(m_remote.SendCommand(5), 0);
    // No answer: the read ends with ERR after the board's time-out.
    EXPECT_EQ(WhileTimeMoves([this] { return m_remote.SendCommand(6); }), 0);
    // A write the device does not take.
    m_device->Inject(ScriptedDevice::Fault::RefuseWrite);
    EXPECT_EQ(WhileTimeMoves([this] { return m_remote.Send(8, nullptr); }), 0);
    EXPECT_EQ(m_remote.GetLastErrorCode(), 0);
}

TEST_F(RemoteGpibTest, AsciiTextBothWays) {
    m_device->On("ID", "ID,PMPTamber");
    EXPECT_EQ(m_remote.SendASCII("ID", 2), 1);
    char reply[64];
    EXPECT_EQ(m_remote.ReceiveASCII(reply, 63), 1);
    EXPECT_STREQ(reply, "ID,PMPTamber");

    // A shorter buffer takes what fits; the rest waits for the next read.
    m_device->On("PU,R,10", "PU,R,10,125");
    EXPECT_EQ(m_remote.SendASCII("PU,R,10", 7), 1);
    EXPECT_EQ(m_remote.ReceiveASCII(reply, 4), 1);
    EXPECT_STREQ(reply, "PU,R");

    // Nothing to say: no byte arrives.
    EXPECT_EQ(m_remote.SendASCII("XX", 2), 1);
    EXPECT_EQ(WhileTimeMoves([&] { return m_remote.ReceiveASCII(reply, 63); }), 0);

    m_device->Inject(ScriptedDevice::Fault::RefuseWrite);
    EXPECT_EQ(WhileTimeMoves([this] { return m_remote.SendASCII("YY", 2); }), 0);

    // Longer than the reply buffer: refused before the bus is touched.
    const size_t before = m_device->Received().size();
    std::vector<char> big(10002);
    EXPECT_EQ(m_remote.ReceiveASCII(big.data(), 10001), 0);
    EXPECT_EQ(m_device->Received().size(), before);
}

// Every exchange waits for the bus mutex: while another process holds it
// nothing reaches the bus; a caller that holds it already is not held up.
TEST_F(RemoteGpibTest, ExchangesWaitForTheBusMutex) {
    m_device->On(kCommand21, PacketBytes(0));
    tolk::testing::ChildProcess holder(PlatformTestChild_PATH, {"mutex", BusPort::kMutexName});
    ASSERT_EQ(holder.ReadLine(), "held");

    EXPECT_EQ(WhileTimeMoves([this] { return m_remote.SendCommand(21); }), 0);
    EXPECT_EQ(WhileTimeMoves([this] { return m_remote.SendASCII("ID", 2); }), 0);
    Remote late;
    late.SetCommunicationType(CommunicationType::Gpib);
    EXPECT_EQ(WhileTimeMoves([&] { return late.SetAddress(kAddress); }), 0);
    EXPECT_TRUE(m_device->Received().empty());
    EXPECT_EQ(m_device->InterfaceClears(), 1);

    // Released within the lock time-out, the waiting exchange goes ahead.
    auto waiting = std::async(std::launch::async, [this] { return m_remote.SendCommand(21); });
    Clock().Advance(5000ms);
    EXPECT_TRUE(m_device->Received().empty());
    holder.CloseInput();
    EXPECT_EQ(holder.Wait(), 0);
    EXPECT_EQ(waiting.get(), 6);
    EXPECT_EQ(m_device->Received().size(), 1u);

    auto bus = tolk::NamedMutex::Open(BusPort::kMutexName);
    ASSERT_EQ(bus->Wait(0), tolk::WaitResult::Obtained);
    EXPECT_EQ(m_remote.SendCommand(21), 6);
    bus->Release();
}

}  // namespace
