// Remote over a serial line: COM1 is mapped to the near end of a
// pseudo-terminal, the test plays the instrument at the far end. Replies are
// queued before the request goes out, since the Remote's waits run in
// virtual time.
#include <poll.h>

#include <span>
#include <string>

#include "Platform/testsupport/TolkTest.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkCommon/tests/PtyLine.h"
#include "TolkRemote/Remote.h"
#include "TolkRemote/serial/SerialFrame.h"
#include "TolkRemote/tests/RemoteFixture.h"

namespace {

using remote_testing::kCommand21;
using remote_testing::PacketBytes;
using remote_testing::ShownBoxes;
using tolk::testing::kPortMapKey;

std::string Frame(const std::string& packet) {
    auto bytes = EncodeSerialFrame(
        std::span(reinterpret_cast<const uint8_t*>(packet.data()), packet.size()));
    return std::string(bytes.begin(), bytes.end());
}

class RemoteSerialTest : public tolk::testing::TolkTest {
protected:
    void SetUp() override {
        TolkTest::SetUp();
        ASSERT_TRUE(m_line.IsOpen());
        m_line.MapAs("COM1");
        m_remote.SetCommunicationType(CommunicationType::Serial);
        m_remote.SetBaudRate(9600);
        ASSERT_EQ(m_remote.SetAddress(1), 1);
    }

    // Writes at the far end and waits until the near end has the bytes.
    void Queue(const std::string& bytes) {
        ASSERT_TRUE(m_line.WriteAtFar(bytes));
        pollfd arrival{m_line.Near(), POLLIN, 0};
        ASSERT_EQ(::poll(&arrival, 1, 5000), 1);
    }
    std::string ReadAtFar(size_t count) { return m_line.ReadAtFar(count); }

    tolk::testing::PtyLine m_line;
    ShownBoxes m_boxes;
    Remote m_remote;
};

TEST_F(RemoteSerialTest, SendCommandFramesThePacketAndReadsTheFramedReply) {
    Queue(Frame(PacketBytes(0)));
    EXPECT_EQ(m_remote.SendCommand(21), 6);
    const std::string frame21("\x15\x1B\x01\x06\x1B\x01\x1B\xFF\x1B\x01\x00", 11);
    EXPECT_EQ(Frame(kCommand21), frame21);
    EXPECT_EQ(ReadAtFar(frame21.size()), frame21);
}

TEST_F(RemoteSerialTest, IncompleteRepliesFail) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"nothing", ""},
        {"five bytes", Frame(PacketBytes(0).substr(0, 5))},
        {"no frame end", Frame(PacketBytes(0)).substr(0, 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.bytes.empty()) Queue(c.bytes);
        EXPECT_EQ(m_remote.Receive(nullptr), 0);
        EXPECT_EQ(m_remote.GetLastErrorCode(), 0);
    }
    // The line is clean again: a whole reply is taken.
    Queue(Frame(PacketBytes(0)));
    EXPECT_EQ(m_remote.Receive(nullptr), 6);
}

TEST_F(RemoteSerialTest, AsciiTextBothWays) {
    EXPECT_EQ(m_remote.SendASCII("PU,R,10\r", 8), 1);
    EXPECT_EQ(ReadAtFar(8), "PU,R,10\r");

    Queue("HELLO");
    char buffer[6] = "#####";
    EXPECT_EQ(m_remote.ReceiveASCII(buffer, 5), 1);
    EXPECT_STREQ(buffer, "HELLO");

    // Three of five bytes within the time are not enough.
    Queue("ABC");
    EXPECT_EQ(m_remote.ReceiveASCII(buffer, 5), 0);
    EXPECT_STREQ(buffer, "ABC");

    Queue("stale");
    m_remote.ClearTheRxBuffer();
    Queue("OK");
    EXPECT_EQ(m_remote.ReceiveASCII(buffer, 2), 1);
    EXPECT_STREQ(buffer, "OK");
}

TEST_F(RemoteSerialTest, FailedWritesReportFailure) {
    m_line.HangUp();  // the line is gone: writes fail
    EXPECT_EQ(m_remote.SendASCII("X", 1), 0);
    EXPECT_EQ(m_remote.Send(21, nullptr), 0);
}

TEST_F(RemoteSerialTest, PortThatCannotBeOpenedIsShown) {
    SetRegistryString(kPortMapKey, "COM5", HomePath("no-such-port"));
    Remote remote;
    remote.SetCommunicationType(CommunicationType::Serial);
    EXPECT_EQ(remote.SetAddress(5), 0);
    ASSERT_EQ(m_boxes.Texts(), std::vector<std::string>{"Error Opening COM Port."});
    EXPECT_EQ(remote.GetGpibAddress(), 5);
    EXPECT_EQ(remote.SendASCII("X", 1), 0);
    EXPECT_EQ(remote.SendCommand(21), 0);

    // The port is held by the Remote until Close.
    Remote second;
    second.SetCommunicationType(CommunicationType::Serial);
    EXPECT_EQ(second.SetAddress(1), 0);
    m_remote.Close();
    EXPECT_EQ(second.SetAddress(1), 1);
}

}  // namespace
