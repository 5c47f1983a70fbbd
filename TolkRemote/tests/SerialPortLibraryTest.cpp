// The serial-port library over a pseudo-terminal pair: COM1 is mapped to the
// near end, the test holds the far end.
#include <poll.h>
#include <termios.h>

#include <string>

#include "Platform/testsupport/TolkTest.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkCommon/tests/PtyLine.h"
#include "TolkRemote/serial/SerialPort.h"

namespace {

using tolk::testing::kPortMapKey;

class SerialPortLibraryTest : public tolk::testing::TolkTest {
protected:
    void SetUp() override {
        TolkTest::SetUp();
        ASSERT_TRUE(m_line.IsOpen());
        m_line.MapAs("COM1");
    }

    std::unique_ptr<SerialPort> OpenCom1() { return OpenSerialPort(0, 9600, 'N', 8, 1); }

    termios Terminal() {
        termios tio{};
        EXPECT_EQ(::tcgetattr(m_line.Near(), &tio), 0);
        return tio;
    }

    // Writes at the far end and waits until the port has the bytes queued
    // (a pseudo-terminal hands them over a moment later).
    void SendFromFar(SerialPort& port, const std::string& bytes) {
        ASSERT_TRUE(m_line.WriteAtFar(bytes));
        for (int i = 0; i < 500 && port.RxUsed() < static_cast<int>(bytes.size()); ++i) {
            pollfd entry{m_line.Near(), POLLIN, 0};
            ::poll(&entry, 1, 10);
        }
        ASSERT_EQ(port.RxUsed(), static_cast<int>(bytes.size()));
    }

    std::string ReadAtFar(size_t count) { return m_line.ReadAtFar(count); }

    tolk::testing::PtyLine m_line;
};

TEST_F(SerialPortLibraryTest, OpenFailures) {
    SetRegistryString(kPortMapKey, "COM5", HomePath("no-such-port"));
    auto missing = OpenSerialPort(4, 9600, 'N', 8, 1);
    EXPECT_EQ(missing->Status(), kSerialNotPresent);
    EXPECT_EQ(missing->Index(), 4);
    char byte = 0;
    EXPECT_EQ(missing->WriteBuffer(&byte, 1), kSerialNotSupported);  // no driver behind it

    auto first = OpenCom1();
    ASSERT_EQ(first->Status(), 0);
    EXPECT_EQ(OpenCom1()->Status(), kSerialInUse);

    EXPECT_EQ(first->ClosePort(), 0);
    EXPECT_EQ(OpenCom1()->Status(), 0);
}

TEST_F(SerialPortLibraryTest, SettingsAreCheckedBeforeTheyApply) {
    auto port = OpenCom1();
    ASSERT_EQ(port->Status(), 0);
    struct Case {
        const char* what;
        long baud;
        char parity;
        int stopBits;
        int expected;
    };
    const Case refused[] = {
        {"baud rate above 115200", 230400, 'N', 1, kSerialIllegalBaudRate},
        {"parity letter x", 19200, 'x', 1, kSerialIllegalParity},
        {"three stop bits", 19200, 'N', 3, kSerialIllegalStopBits},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(port->SetSettings(c.baud, c.parity, 8, c.stopBits), c.expected) << c.what;
        EXPECT_EQ(port->Status(), c.expected) << c.what;
        termios tio = Terminal();
        EXPECT_EQ(cfgetospeed(&tio), B9600) << c.what;
        EXPECT_FALSE(tio.c_cflag & CSTOPB) << c.what;
    }

    // A lower-case letter names the parity as well. (A pseudo-terminal keeps
    // eight data bits without parity whatever is asked, so only speed and
    // stop bits show here.)
    EXPECT_EQ(port->SetSettings(19200, 'e', 7, 2), 0);
    termios tio = Terminal();
    EXPECT_EQ(cfgetospeed(&tio), B19200);
    EXPECT_TRUE(tio.c_cflag & CSTOPB);
}

TEST_F(SerialPortLibraryTest, HandshakeSwitchesChangeTheirOwnFlags) {
    auto port = OpenCom1();
    ASSERT_EQ(port->Status(), 0);
    EXPECT_EQ(port->UseRtsCts(true), 0);
    EXPECT_TRUE(Terminal().c_cflag & CRTSCTS);
    EXPECT_EQ(port->UseXonXoff(true), 0);
    EXPECT_TRUE(Terminal().c_iflag & IXON);
    EXPECT_TRUE(Terminal().c_iflag & IXOFF);
    EXPECT_TRUE(Terminal().c_cflag & CRTSCTS);

    // What a serial transport does after the open: every handshake off.
    EXPECT_EQ(port->UseXonXoff(false), 0);
    EXPECT_EQ(port->UseRtsCts(false), 0);
    EXPECT_EQ(port->UseDtrDsr(false), 0);
    termios tio = Terminal();
    EXPECT_FALSE(tio.c_cflag & CRTSCTS);
    EXPECT_FALSE(tio.c_iflag & (IXON | IXOFF));
}

TEST_F(SerialPortLibraryTest, TimedReadWithAShortArrivalRunsOutOfTime) {
    auto port = OpenCom1();
    ASSERT_EQ(port->Status(), 0);
    SendFromFar(*port, "abc");
    char bytes[5] = {};
    auto start = tolk::GetClock().Now();
    EXPECT_EQ(ReadTimed(*port, bytes, 4, 100), kSerialBufferEmpty);
    EXPECT_GE(tolk::GetClock().Now() - start, std::chrono::milliseconds(100));
    EXPECT_EQ(port->ByteCount(), 3);
    EXPECT_STREQ(bytes, "abc");
    EXPECT_EQ(port->Status(), kSerialBufferEmpty);
}

TEST_F(SerialPortLibraryTest, WriteAndReadRoundTrip) {
    auto port = OpenCom1();
    ASSERT_EQ(port->Status(), 0);
    std::string request(3000, 'r');  // more than the transmit queue takes at once
    EXPECT_EQ(WriteTimed(*port, request.data(), static_cast<int>(request.size()), 5000), 0);
    EXPECT_EQ(port->ByteCount(), 3000);
    EXPECT_EQ(ReadAtFar(request.size()), request);

    SendFromFar(*port, "reply");
    char reply[6] = {};
    EXPECT_EQ(ReadTimed(*port, reply, 5, 100), 0);
    EXPECT_STREQ(reply, "reply");
    EXPECT_EQ(port->RxUsed(), 0);
    EXPECT_EQ(port->ReadChar(), kSerialBufferEmpty);
}

TEST_F(SerialPortLibraryTest, WriteToAHungUpLineFails) {
    auto port = OpenCom1();
    ASSERT_EQ(port->Status(), 0);
    m_line.HangUp();  // the other end goes away: writes fail with EIO
    char byte = 'x';
    EXPECT_EQ(WriteTimed(*port, &byte, 1, 100), kSerialGeneralError);
}

}  // namespace
