// Triggers, clears, the listener check and the board-level calls.
#include <string>
#include <thread>
#include <vector>

#include "Simulators/gpibbus/tests/GpibTestFixture.h"

namespace tolk::sim {
namespace {

// Checks the bus calls that steer devices or the board: triggers, clears, listener checks,
// board-level sends, opening and stopping. Each test gets a fresh bus from the fixture with one
// scripted device at address 4, makes its calls and compares their status bits with what the
// device recorded or the bus counts. A refused call is identified by iberr(), which, like ibsta()
// and ibcntl(), describes the calling thread's last bus call, so it has to be read before the next
// one.
TEST_F(GpibBusTest, DeviceTriggerAndClear) {
    int ud = OpenDevice();
    EXPECT_EQ(ibtrg(ud) & ERR, 0);
    EXPECT_EQ(m_device->Triggers(), 1);

    // A clear drops the answer the device had ready.
    ibwrt(ud, "ID", 2);
    EXPECT_EQ(ibclr(ud) & ERR, 0);
    EXPECT_EQ(m_device->Clears(), 1);
    char buffer[8];
    EXPECT_EQ(ibrd(ud, buffer, 8) & (ERR | TIMO), ERR | TIMO);
}

TEST_F(GpibBusTest, InterfaceClearOnlyOnTheBoard) {
    int ud = OpenDevice();
    EXPECT_EQ(ibsic(0) & ERR, 0);
    EXPECT_EQ(SendIFC(0) & ERR, 0);
    EXPECT_EQ(m_device->InterfaceClears(), 2);
    // A device descriptor is a bad argument where a board is expected (EARG), while board 1 does
    // not exist at all (ENEB).
    EXPECT_NE(ibsic(ud) & ERR, 0);
    EXPECT_EQ(iberr(), EARG);
    EXPECT_NE(SendIFC(1) & ERR, 0);
    EXPECT_EQ(iberr(), ENEB);
}

TEST_F(GpibBusTest, GroupTriggerReachesEachListedDeviceOnce) {
    auto other = m_bus->AddScriptedDevice(7);
    const Addr4882_t list[] = {MakeAddr(4, 0), MakeAddr(7, 0), MakeAddr(4, 0), MakeAddr(9, 0),
                               NOADDR};
    // Succeeds although nothing listens at 9, and the second entry for 4 adds no second trigger. A
    // list without a single listener, as below, fails with ENOL.
    EXPECT_EQ(TriggerList(0, list) & ERR, 0);
    EXPECT_EQ(m_device->Triggers(), 1);
    EXPECT_EQ(other->Triggers(), 1);

    const Addr4882_t nobody[] = {MakeAddr(9, 0), NOADDR};
    EXPECT_NE(TriggerList(0, nobody) & ERR, 0);
    EXPECT_EQ(iberr(), ENOL);

    std::vector<Addr4882_t> tooMany(32, MakeAddr(4, 0));
    tooMany.push_back(NOADDR);
    EXPECT_NE(TriggerList(0, tooMany.data()) & ERR, 0);
    EXPECT_EQ(iberr(), EARG);
    // Still 1 from the first list: the list of 32 addresses is refused before it triggers
    // anything.
    EXPECT_EQ(m_device->Triggers(), 1);
}

TEST_F(GpibBusTest, ListenerCheck) {
    const struct {
        int primary;
        int secondary;
        short listener;
    } cases[] = {{4, NO_SAD, 1}, {4, ALL_SAD, 1}, {4, 0x6A, 1}, {5, ALL_SAD, 0}, {0, NO_SAD, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.primary);
        // Starts at -1, so a call that leaves the result unwritten fails even where 0 is expected.
        short listener = -1;
        EXPECT_EQ(ibln(0, c.primary, c.secondary, &listener) & ERR, 0);
        EXPECT_EQ(listener, c.listener);
    }
    short listener = 0;
    EXPECT_NE(ibln(0, 31, NO_SAD, &listener) & ERR, 0);
    EXPECT_EQ(iberr(), EARG);
}

TEST_F(GpibBusTest, BoardLevelSendAndReceive) {
    const struct {
        int mode;
        std::string sent;
        bool end;
    } cases[] = {{DABend, "ID", true}, {NLend, "ID\n", true}, {NULLend, "ID", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(Send(0, MakeAddr(kAddress, 0), "ID", 2, c.mode) & ERR, 0);
        EXPECT_EQ(m_device->Received().back().bytes, c.sent);
        EXPECT_EQ(m_device->Received().back().end, c.end);
    }
    // The message left without END is dropped by a device clear.
    ibclr(OpenDevice());
    m_device->On("ID", "ID,TEST");
    // 0x62 is secondary address 2 in its bus form (0x60 + 2); the device records the plain 2. The
    // 0x10 further down is refused because it lies below 0x60.
    Send(0, MakeAddr(kAddress, 0x62), "ID", 2, DABend);
    EXPECT_EQ(m_device->Received().back().secondary, 2);
    char buffer[32] = {};
    EXPECT_EQ(Receive(0, MakeAddr(kAddress, 0x62), buffer, sizeof(buffer), STOPend) & (ERR | END),
              END);
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(ibcntl())), "ID,TEST");

    EXPECT_NE(Receive(0, MakeAddr(kAddress, 0), buffer, 8, 0x0A) & ERR, 0);
    EXPECT_EQ(iberr(), EARG);
    EXPECT_NE(Send(0, MakeAddr(kAddress, 0x10), "ID", 2, DABend) & ERR, 0);
    EXPECT_EQ(iberr(), EARG);
}

TEST_F(GpibBusTest, StatusBelongsToTheCallingThread) {
    int ud = OpenDevice();
    ibwrt(ud, "ID", 2);
    std::thread other([] { ibfind("nothing"); });
    other.join();
    // The failed ibfind set ERR for its own thread; this thread still sees its write of 2 bytes.
    // The join ensures the failure has happened by now.
    EXPECT_EQ(ibsta() & ERR, 0);
    EXPECT_EQ(ibcntl(), 2);
}

TEST_F(GpibBusTest, DevicesCountAsOpenUntilTakenOffline) {
    const int device = OpenDevice();
    const int found = ibfind("DEV7");  // a device needs no listener to open
    ASSERT_GE(found, 0);
    EXPECT_EQ(ibfind("GPIB0"), 0);  // the board is no device
    EXPECT_EQ(m_bus->Bus().OpenDevices(), 2);

    EXPECT_EQ(ibonl(device, 1) & ERR, 0);  // stays online
    EXPECT_EQ(ibonl(device, 0) & ERR, 0);
    EXPECT_EQ(m_bus->Bus().OpenDevices(), 1);
    // Given back: the descriptor is unknown now.
    EXPECT_NE(ibwrt(device, "ID", 2) & ERR, 0);
    EXPECT_EQ(iberr(), EDVR);
    EXPECT_NE(ibonl(device, 0) & ERR, 0);
    EXPECT_EQ(iberr(), EDVR);
    // The refused second ibonl must not count down again: DEV7 is still open, so 1 remains.
    EXPECT_EQ(m_bus->Bus().OpenDevices(), 1);

    EXPECT_EQ(ibonl(found, 0) & ERR, 0);
    EXPECT_EQ(ibonl(0, 0) & ERR, 0);  // the board stays
    EXPECT_EQ(m_bus->Bus().OpenDevices(), 0);
}

TEST_F(GpibBusTest, StoppedBusFailsLikeNoBoard) {
    int ud = OpenDevice();
    m_bus->Stop();
    EXPECT_NE(ibwrt(ud, "ID", 2) & ERR, 0);
    EXPECT_EQ(iberr(), ENEB);
    EXPECT_EQ(ibfind("GPIB0"), -1);
    EXPECT_EQ(iberr(), ENEB);
}

}  // namespace
}  // namespace tolk::sim
