// Writes and reads between the platform's bus calls and a scripted device.
#include <functional>
#include <string>

#include "Simulators/gpibbus/tests/GpibTestFixture.h"

namespace tolk::sim {
namespace {

using Fault = ScriptedDevice::Fault;
using std::chrono::milliseconds;

// Reads up to count bytes and cuts the buffer to ibcntl, the number that really arrived, so a read
// that times out with nothing yields an empty string. The status of ibrd is not checked here;
// callers look at ibsta afterwards.
std::string ReadString(int ud, long count) {
    std::string buffer(static_cast<size_t>(count), '\0');
    ibrd(ud, buffer.data(), count);
    buffer.resize(static_cast<size_t>(ibcntl()));
    return buffer;
}

TEST_F(GpibBusTest, WriteCarriesEndAndReadStopsAtEnd) {
    int ud = OpenDevice();
    ASSERT_EQ(ibwrt(ud, "ID", 2) & ERR, 0);
    EXPECT_EQ(ibcntl(), 2);
    auto received = m_device->Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].bytes, "ID");
    EXPECT_TRUE(received[0].end);
    EXPECT_EQ(received[0].secondary, kNoSecondary);

    EXPECT_EQ(ReadString(ud, 100), "ID");  // the test device echoes
    // CMPL and END without ERR: the read finished because the device ended its message, long
    // before the 100 bytes asked for.
    EXPECT_EQ(ibsta() & (ERR | END | CMPL), END | CMPL);
}

TEST(ScriptedDeviceTest, KeepsTheLastWritesOnly) {
    ScriptedDevice device;
    // The bound is inclusive, so one write more than the device keeps is made. Write "0" is pushed
    // out and "1" becomes the oldest.
    for (size_t i = 0; i <= ScriptedDevice::kMessagesKept; ++i)
        device.Receive(kNoSecondary, std::to_string(i), true);
    const auto received = device.Received();
    ASSERT_EQ(received.size(), ScriptedDevice::kMessagesKept);
    EXPECT_EQ(received.front().bytes, "1");
    EXPECT_EQ(received.back().bytes, std::to_string(ScriptedDevice::kMessagesKept));
}

TEST_F(GpibBusTest, ShortReadLeavesTheRestForTheNextRead) {
    m_device->On("Q", "HELLOWORLD");
    int ud = OpenDevice();
    ibwrt(ud, "Q", 1);
    // The count of 5 is used up before the 10-byte answer ends, so END stays clear. The other five
    // bytes wait in the device, and the next read gets them with END.
    EXPECT_EQ(ReadString(ud, 5), "HELLO");
    EXPECT_EQ(ibsta() & END, 0);
    EXPECT_EQ(ReadString(ud, 100), "WORLD");
    EXPECT_NE(ibsta() & END, 0);
}

TEST_F(GpibBusTest, SecondaryAddressReachesTheDevice) {
    m_device->On("V", "V from 1", 1);
    // With the echo off, the answer can only be the one scripted for secondary 1.
    m_device->SetEcho(false);
    int ud = OpenDevice();
    // The call takes a secondary address as 0x60 plus its number, so 0x61 arrives at the device as
    // 1. 0x5F lies below that range and is refused with EARG.
    ASSERT_EQ(ibsad(ud, 0x61) & ERR, 0);
    ibwrt(ud, "V", 1);
    EXPECT_EQ(m_device->Received().back().secondary, 1);
    EXPECT_EQ(ReadString(ud, 100), "V from 1");

    EXPECT_NE(ibsad(ud, 0x5F) & ERR, 0);
    EXPECT_EQ(iberr(), EARG);
}

// Settings ask nothing of a bus that answered the last request: the next
// transfer finds out whether it is still there.
TEST_F(GpibBusTest, SettingsSendNothingToABusThatAnswered) {
    const int board = ibfind("GPIB0");
    const int ud = OpenDevice();
    const struct {
        const char* name;
        std::function<int()> call;
    } cases[] = {
        {"ibsad to the address it has", [&] { return ibsad(ud, NO_SAD); }},
        {"ibsad to another address", [&] { return ibsad(ud, 0x61); }},
        {"ibtmo of the board to its time-out", [&] { return ibtmo(board, T10s); }},
        {"ibtmo of the board to another", [&] { return ibtmo(board, T1s); }},
        {"ibtmo of a device to another", [&] { return ibtmo(ud, T100ms); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The bus counts the requests it handled by operation; an unchanged Ping count shows that
        // the setting did not probe the bus.
        const uint64_t before = m_bus->Bus().Handled(gpibwire::Op::Ping);
        EXPECT_EQ(c.call() & ERR, 0);
        EXPECT_EQ(m_bus->Bus().Handled(gpibwire::Op::Ping), before);
    }
    // The write shows that the setting was kept all the same: it goes to secondary 1, set by the
    // second case.
    ibwrt(ud, "V", 1);
    EXPECT_EQ(m_device->Received().back().secondary, 1);
}

TEST_F(GpibBusTest, MessageWithoutEndGetsNoAnswer) {
    int ud = OpenDevice(kAddress, /*eot=*/0);
    ibwrt(ud, "ID", 2);
    EXPECT_FALSE(m_device->Received().back().end);
    EXPECT_EQ(ibrd(ud, nullptr, 0) & ERR, 0);  // a read of nothing is fine
    // Without END the device does not take the message as complete and prepares no echo, so this
    // read runs into its time-out.
    char buffer[8];
    EXPECT_EQ(ibrd(ud, buffer, 8) & (ERR | TIMO), ERR | TIMO);
}

// Each fault of the test device, as the caller of the bus calls sees it.
TEST_F(GpibBusTest, InjectedFaults) {
    struct Case {
        const char* name;
        Fault fault;
        milliseconds delay;
        int status;          // ERR and TIMO of the read
        std::string answer;  // what was read
        milliseconds took;
    };
    // The device handle has a time-out of 3000 ms. A delay of 1200 ms fits, so the read succeeds
    // after exactly 1200 ms; with 5000 ms it gives up at 3000 ms, not at 5000.
    const Case cases[] = {
        {"no answer", Fault::NoAnswer, {}, ERR | TIMO, "", milliseconds(3000)},
        {"late within time-out", Fault::LateAnswer, milliseconds(1200), 0, "ABC",
         milliseconds(1200)},
        {"later than time-out", Fault::LateAnswer, milliseconds(5000), ERR | TIMO, "",
         milliseconds(3000)},
        {"wrong echo", Fault::WrongEcho, {}, 0, "?BC", milliseconds(0)},
        {"wrong length", Fault::WrongLength, {}, 0, "ABC?", milliseconds(0)},
    };
    int ud = OpenDevice();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One fault per case, injected before the write because the wrong echo and the wrong
        // length change the answer to that write.
        m_device->Inject(c.fault, 1, c.delay);
        ibwrt(ud, "ABC", 3);
        std::string answer;
        auto took = TimeOf([&] { answer = ReadString(ud, 100); });
        EXPECT_EQ(ibsta() & (ERR | TIMO), c.status);
        if (c.status) {
            EXPECT_EQ(iberr(), EABO);
        }
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(took, c.took);
        // The fault was used up: the next exchange is sound.
        ibwrt(ud, "ABC", 3);
        EXPECT_EQ(ReadString(ud, 100), "ABC");
    }
}

TEST_F(GpibBusTest, RefusedWriteTimesOutOnce) {
    int ud = OpenDevice();
    m_device->Inject(Fault::RefuseWrite);
    auto took = TimeOf([&] { ibwrt(ud, "ID", 2); });
    EXPECT_EQ(ibsta() & (ERR | TIMO), ERR | TIMO);
    EXPECT_EQ(iberr(), EABO);
    EXPECT_EQ(ibcntl(), 0);
    // One time-out of 3000 ms, not two: the refused write is not tried again. Nothing reached the
    // device, and the fault is used up, so the next write succeeds.
    EXPECT_EQ(took, milliseconds(3000));
    EXPECT_TRUE(m_device->Received().empty());
    EXPECT_EQ(ibwrt(ud, "ID", 2) & ERR, 0);
}

TEST_F(GpibBusTest, AbsentDevice) {
    int ud = OpenDevice(7);
    // A write to an address where nobody listens fails at once with ENOL and without TIMO. A read
    // cannot tell an absent device from a silent one, so it waits out the full 3000 ms.
    auto took = TimeOf([&] { ibwrt(ud, "ID", 2); });
    EXPECT_EQ(ibsta() & (ERR | TIMO), ERR);
    EXPECT_EQ(iberr(), ENOL);
    EXPECT_EQ(took, milliseconds(0));

    char buffer[8];
    took = TimeOf([&] { ibrd(ud, buffer, 8); });
    EXPECT_EQ(ibsta() & (ERR | TIMO), ERR | TIMO);
    EXPECT_EQ(took, milliseconds(3000));

    EXPECT_NE(ibtrg(ud) & ERR, 0);
    EXPECT_EQ(iberr(), ENOL);
    EXPECT_NE(ibclr(ud) & ERR, 0);
    EXPECT_EQ(iberr(), ENOL);
}

TEST_F(GpibBusTest, FoundDevicesUseTheBoardTimeout) {
    int board = ibfind("GPIB0");
    ASSERT_EQ(board, 0);
    int ud = ibfind("DEV4");
    ASSERT_GT(ud, 0);
    ibwrt(ud, "ID", 2);
    EXPECT_EQ(m_device->Received().size(), 1u);

    // The device was found before this change and still follows it: its time-out is looked up in
    // the board's setting, not fixed by ibfind.
    ASSERT_EQ(ibtmo(board, T1s) & ERR, 0);
    m_device->Inject(Fault::NoAnswer);
    char buffer[8];
    EXPECT_EQ(TimeOf([&] { ibrd(ud, buffer, 8); }), milliseconds(1000));

    // A time-out of its own wins over the board's.
    ASSERT_EQ(ibtmo(ud, T100ms) & ERR, 0);
    ibwrt(ud, "ID", 2);
    m_device->Inject(Fault::NoAnswer);
    EXPECT_EQ(TimeOf([&] { ibrd(ud, buffer, 8); }), milliseconds(100));
    // Time-out codes end at 17 (T1000s), so 18 is the first one refused.
    EXPECT_NE(ibtmo(ud, 18) & ERR, 0);
    EXPECT_EQ(iberr(), EARG);
}

TEST_F(GpibBusTest, NamesThatFindNothing) {
    const struct {
        const char* name;
        int error;
    } cases[] = {{"GPIB1", ENEB}, {"DEV31", EDVR}, {"DEV", EDVR}, {"DEV4x", EDVR}, {"", EDVR}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ibfind(c.name), -1);
        EXPECT_NE(ibsta() & ERR, 0);
        EXPECT_EQ(iberr(), c.error);
    }
    // Names are matched without regard to case, and 30 is the highest address accepted.
    EXPECT_GT(ibfind("dev30"), 0);
}

}  // namespace
}  // namespace tolk::sim
