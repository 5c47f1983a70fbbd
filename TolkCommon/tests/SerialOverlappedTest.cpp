// CSerial in overlapped mode, and the port operations of either mode, over a
// pseudo-terminal whose far end the test plays.
#include <cerrno>

#include "TolkCommon/connections/Serial.h"
#include "TolkCommon/tests/Eventually.h"
#include "TolkCommon/tests/LogFixture.h"
#include "TolkCommon/tests/PtyLine.h"

namespace tolk::testing {
namespace {

using namespace std::chrono_literals;

class SerialOverlappedTest : public LogFixture {
protected:
    void SetUp() override {
        LogFixture::SetUp();
        ASSERT_TRUE(m_line.IsOpen());
        m_line.MapAs("COM1");
        m_serial.SetIdentification("Drevin_1", "Ixtal", 0);
        m_serial.Setup(1, 19200, 8, 0, 1, true);
        ASSERT_EQ(m_serial.open(), 0);
    }
    // Sends `bytes` from the instrument's end and waits until the port has
    // them queued (`queued` in all).
    void Arrive(const std::string& bytes, unsigned long queued) {
        ASSERT_TRUE(m_line.WriteAtFar(bytes));
        ASSERT_TRUE(Eventually([&] { return InQueue() >= queued; }));
    }
    unsigned long InQueue() {
        unsigned long errors = 0;
        unsigned long in = 0;
        unsigned long out = 0;
        return m_serial.Status(&errors, &in, &out) == 0 ? in : 0;
    }

    PtyLine m_line;
    CSerial m_serial{"Drevin_1"};
};

TEST_F(SerialOverlappedTest, ReadCompletesAtOnceOrWhenItsBytesHaveCome) {
    char buffer[16] = {};
    unsigned long read = 0;
    Arrive("abcd", 4);
    EXPECT_EQ(m_serial.ReadPortOverlapped(buffer, 4, &read, 0), 1u);
    EXPECT_EQ(std::string(buffer, read), "abcd");

    // Two of six bytes: the read goes on until the rest comes.
    Arrive("xy", 2);
    EXPECT_EQ(m_serial.ReadPortOverlapped(buffer, 6, &read, 0), CSerial::kIoPending);
    EXPECT_EQ(m_serial.GetReadResult(&read), CSerial::kIoIncomplete);
    EXPECT_FALSE(m_serial.GetReadEvent()->IsSet());
    ASSERT_TRUE(m_line.WriteAtFar("zuvw+"));
    ASSERT_TRUE(Eventually([&] { return m_serial.GetReadEvent()->IsSet(); }));
    EXPECT_EQ(m_serial.GetReadResult(&read), 0u);
    EXPECT_EQ(std::string(buffer, read), "xyzuvw");
    EXPECT_FALSE(m_serial.GetReadEvent()->IsSet());
    // Nothing pending any more; the byte beyond the six waits for the next read.
    EXPECT_EQ(m_serial.GetReadResult(&read), static_cast<unsigned long>(EIO));
    EXPECT_EQ(m_serial.read(0, buffer, 1), 1);
    EXPECT_EQ(buffer[0], '+');
}

TEST_F(SerialOverlappedTest, ReadEndsWithWhatCameWhenItsTimeOutPasses) {
    char buffer[16] = {};
    unsigned long read = 0;
    m_serial.SetReadTimeOut(0, 0, 500);
    Arrive("abc", 3);
    ASSERT_EQ(m_serial.ReadPortOverlapped(buffer, 10, &read, 0), CSerial::kIoPending);
    AdvanceUntil([&] { return m_serial.GetReadEvent()->IsSet(); });
    EXPECT_EQ(m_serial.GetReadResult(&read), 0u);
    EXPECT_EQ(std::string(buffer, read), "abc");
}

// A read that cannot end within the call is cancelled, so it never writes
// into the caller's buffer afterwards, and its bytes are not lost.
TEST_F(SerialOverlappedTest, PlainReadCountsOnlyWhatEndedWithinTheCall) {
    char buffer[16] = {};
    Arrive("ab", 2);
    EXPECT_EQ(m_serial.read(0, buffer, 5), 0);
    EXPECT_EQ(InQueue(), 2u);
    EXPECT_EQ(m_serial.read(0, buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "ab");

    // The same for a read cancelled by the caller.
    unsigned long read = 0;
    ASSERT_EQ(m_serial.ReadPortOverlapped(buffer, 4, &read, 0), CSerial::kIoPending);
    Arrive("12", 2);
    EXPECT_EQ(m_serial.CancelPendingIO(), 1u);
    EXPECT_EQ(m_serial.read(0, buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "12");
}

TEST_F(SerialOverlappedTest, EventCharacterReadWaitsForItThenTakesWhatIsQueued) {
    char buffer[16] = {};
    unsigned long read = 0;
    Arrive("OK\r\nMORE", 8);
    EXPECT_EQ(m_serial.ReadPortOverlapped(buffer, sizeof buffer, &read, 1000, '\n'), 1u);
    EXPECT_EQ(std::string(buffer, read), "OK\r\nMORE");
    EXPECT_EQ(m_serial.LineSettings().eventChar, '\n');

    // At most `count`; the rest stays.
    Arrive("A\nBCD", 5);
    EXPECT_EQ(m_serial.ReadPortOverlapped(buffer, 3, &read, 1000, '\n'), 1u);
    EXPECT_EQ(std::string(buffer, read), "A\nB");
    EXPECT_EQ(InQueue(), 2u);

    // The character does not come: nothing is taken.
    EXPECT_EQ(WhileTimeMoves([&] {
                  return m_serial.ReadPortOverlapped(buffer, sizeof buffer, &read, 1000, '\n');
              }),
              0u);
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(InQueue(), 2u);
}

TEST_F(SerialOverlappedTest, WriteGoesOutWithinItsCall) {
    unsigned long written = 0;
    EXPECT_EQ(m_serial.WritePortOverlapped("GO\r", 3, &written), 0u);
    EXPECT_EQ(written, 3u);
    EXPECT_EQ(m_line.ReadAtFar(3), "GO\r");
    EXPECT_EQ(m_serial.write(0, const_cast<char*>("AB"), 2), 2);
    EXPECT_EQ(m_line.ReadAtFar(2), "AB");
    m_serial.close();
    EXPECT_EQ(m_serial.WritePortOverlapped("X", 1, &written), static_cast<unsigned long>(EBADF));
    EXPECT_EQ(written, 0u);
}

TEST_F(SerialOverlappedTest, ModeTextIsAppliedOrRefusedWhole) {
    EXPECT_EQ(m_serial.SetParameters("baud=9600 parity=E data=7 stop=1"), 0u);
    EXPECT_EQ(m_serial.LineSettings().baudRate, 9600u);
    EXPECT_EQ(m_serial.LineSettings().parity, SerialParity::Even);
    EXPECT_EQ(m_serial.LineSettings().dataBits, 7);
    const SerialSettings before = m_serial.LineSettings();
    EXPECT_EQ(m_serial.SetParameters("baud=9600 parity=Q"), static_cast<unsigned long>(EINVAL));
    EXPECT_EQ(m_serial.SetParameters(nullptr), static_cast<unsigned long>(EINVAL));
    EXPECT_EQ(m_serial.LineSettings(), before);
    m_serial.close();
    EXPECT_EQ(m_serial.SetParameters("9600,n,8,1"), static_cast<unsigned long>(EBADF));
}

TEST_F(SerialOverlappedTest, StatusCountsQueuedAndHeldInput) {
    Arrive("12345", 5);
    unsigned long errors = 7;
    _COMSTAT status{};
    ASSERT_EQ(m_serial.Status(&errors, &status), 0u);
    EXPECT_EQ(errors, 0u);
    EXPECT_EQ(status.cbInQue, 5u);
    EXPECT_EQ(status.cbOutQue, 0u);
    EXPECT_EQ(status.fCtsHold, 0u);

    // Bytes a cancelled read took off the line still count as queued.
    char buffer[8];
    EXPECT_EQ(m_serial.read(0, buffer, 8), 0);
    ASSERT_EQ(m_serial.Status(&errors, &status), 0u);
    EXPECT_EQ(status.cbInQue, 5u);
    m_serial.close();
    EXPECT_EQ(m_serial.Status(&errors, &status), static_cast<unsigned long>(EBADF));
}

TEST_F(SerialOverlappedTest, PurgeAndResetDropTheInput) {
    Arrive("stale", 5);
    char buffer[8];
    EXPECT_EQ(m_serial.read(0, buffer, 8), 0);  // its bytes are held now
    EXPECT_EQ(m_serial.PurgeRcvBuffer(), 1u);
    EXPECT_EQ(InQueue(), 0u);

    Arrive("old", 3);
    EXPECT_EQ(m_serial.Reset(), 0);
    EXPECT_EQ(m_serial.GetState(), CConnection::Disconnected);
    EXPECT_EQ(InQueue(), 0u);
    Arrive("new", 3);
    EXPECT_EQ(m_serial.read(0, buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "new");

    m_serial.close();
    EXPECT_EQ(m_serial.Reset(), 0);  // nothing open: nothing to purge
    EXPECT_EQ(m_serial.PurgeRcvBuffer(), 0u);
    unsigned long read = 0;
    EXPECT_EQ(m_serial.ReadPortOverlapped(buffer, 1, &read, 0), 0u);
}

}  // namespace
}  // namespace tolk::testing
