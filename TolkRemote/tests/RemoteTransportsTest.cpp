// What every transport of Remote does alike, run over each of them: HTTP
// both ways, the serial line and the IEEE-488 bus, each against its fake
// instrument.
#include <poll.h>

#include <memory>
#include <span>
#include <string>

#include "Platform/os/OsVersion.h"
#include "Platform/testsupport/TolkTest.h"
#include "Simulators/ethernet/EthernetInstrument.h"
#include "Simulators/gpibbus/TestBus.h"
#include "TolkCommon/tests/PtyLine.h"
#include "TolkRemote/Remote.h"
#include "TolkRemote/serial/SerialFrame.h"
#include "TolkRemote/tests/RemoteFixture.h"

namespace {

using remote_testing::PacketBytes;

// An instrument and a Remote that reaches it. Answer makes the instrument
// reply `reply` to the next request of `command`.
template <bool WinHttp>
class HttpRig {
public:
    HttpRig() {
        tolk::FixedOsVersionProvider system(WinHttp ? tolk::OsVersion{}
                                                    : tolk::OsVersion{true, 5, 0, 2});
        tolk::ScopedOsVersionProvider installed(system);
        m_remote = std::make_unique<Remote>(CommunicationType::Ethernet, m_instrument.Address());
    }
    void Answer(uint16_t command, const std::string& reply) {
        m_instrument.Script(command, {tolk::sim::EthernetAnswer::Reply(200),
                                      {tolk::sim::EthernetAnswer::Reply(200, reply)}});
    }
    Remote& Get() { return *m_remote; }

private:
    tolk::sim::EthernetInstrument m_instrument;
    std::unique_ptr<Remote> m_remote;
};

class SerialRig {
public:
    SerialRig() {
        m_line.MapAs("COM1");
        m_remote.SetCommunicationType(CommunicationType::Serial);
        m_remote.SetAddress(1);
    }
    // The reply waits on the line before the request goes out.
    void Answer(uint16_t, const std::string& reply) {
        auto frame = EncodeSerialFrame(
            std::span(reinterpret_cast<const uint8_t*>(reply.data()), reply.size()));
        ASSERT_TRUE(m_line.WriteAtFar(std::string(frame.begin(), frame.end())));
        pollfd arrival{m_line.Near(), POLLIN, 0};
        ASSERT_EQ(::poll(&arrival, 1, 5000), 1);
    }
    Remote& Get() { return m_remote; }

private:
    tolk::testing::PtyLine m_line;
    Remote m_remote;
};

class GpibRig {
public:
    static constexpr int kAddress = 7;
    GpibRig() : m_device(m_bus.AddScriptedDevice(kAddress)) {
        m_device->SetEcho(false);
        m_remote.SetCommunicationType(CommunicationType::Gpib);
        m_remote.SetAddress(kAddress);
    }
    void Answer(uint16_t command, const std::string& reply) {
        m_device->On(PacketBytes(command), reply);
    }
    Remote& Get() { return m_remote; }

private:
    tolk::sim::TestBus m_bus;
    std::shared_ptr<tolk::sim::ScriptedDevice> m_device;
    Remote m_remote;
};

template <typename Rig>
class RemoteTransportsTest : public tolk::testing::TolkTest {
protected:
    void SetUp() override {
        TolkTest::SetUp();
        m_rig = std::make_unique<Rig>();
    }
    void TearDown() override {
        m_rig.reset();  // its instrument and bus go while the test's home stands
        TolkTest::TearDown();
    }

    std::unique_ptr<Rig> m_rig;
};

using Rigs = ::testing::Types<HttpRig<true>, HttpRig<false>, SerialRig, GpibRig>;
TYPED_TEST_SUITE(RemoteTransportsTest, Rigs);

TYPED_TEST(RemoteTransportsTest, ErrorCodeIsSeenOnceThenZero) {
    this->m_rig->Answer(5, PacketBytes(7));
    EXPECT_EQ(this->m_rig->Get().SendCommand(5), 0);
    EXPECT_EQ(this->m_rig->Get().GetLastErrorCode(), 7);
    EXPECT_EQ(this->m_rig->Get().GetLastErrorCode(), 0);
}

}  // namespace
