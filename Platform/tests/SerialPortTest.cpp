// The serial port over a pseudo-terminal pair: the test holds the far end.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <future>
#include <string>

#include "Platform/registry/RegistryKey.h"
#include "Platform/serial/SerialPort.h"
#include "Platform/serial/SerialTermios.h"
#include "Platform/testsupport/TolkTest.h"

namespace tolk {
namespace {

using std::chrono::milliseconds;

// Gives each test a fresh pseudo-terminal pair. The port opens the near end by its path, while
// m_near is a second descriptor on the same terminal, through which the test looks at the settings
// and waits for bytes without using the port.
class SerialPortTest : public testing::TolkTest {
protected:
    void SetUp() override {
        TolkTest::SetUp();
        int master = -1;
        int slave = -1;
        ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        m_far.Reset(master);
        m_near.Reset(slave);
        // ttyname returns a static buffer, so the name is copied into a string before another call
        // can overwrite it.
        m_path = ::ttyname(slave);
        // A fatal failure in SetUp makes googletest skip the test body, so the tests can count on
        // an open port.
        ASSERT_EQ(m_port.Open(m_path), 0);
    }

    // What the port's termios say now.
    termios Terminal() {
        termios tio{};
        // Terminal settings belong to the terminal and not to a descriptor, so m_near sees what
        // the port has set.
        EXPECT_EQ(::tcgetattr(m_near.Get(), &tio), 0);
        return tio;
    }
    // Writes at the far end and waits until the bytes are queued at the
    // port (a pseudo-terminal hands them over a moment later).
    void SendFromFar(const std::string& bytes) {
        // Counts from what is already queued, so leftovers of an earlier send don't end the wait
        // too soon.
        long before = m_port.InputQueued();
        ASSERT_EQ(::write(m_far.Get(), bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
        // At most 500 rounds of 10 ms, about five seconds of real time. The byte count decides,
        // not poll, because poll reports readiness from the first byte on.
        for (int i = 0; i < 500 && m_port.InputQueued() < before + static_cast<long>(bytes.size());
             ++i) {
            pollfd entry{m_near.Get(), POLLIN, 0};
            ::poll(&entry, 1, 10);
        }
        ASSERT_EQ(m_port.InputQueued(), before + static_cast<long>(bytes.size()));
    }
    std::string ReadOnPort(size_t count, SerialReadLimits limits) {
        // The read runs on its own thread so that this one can move the suite's clock, on which
        // the read limits are measured. Capturing by reference works because the result is fetched
        // before the function returns.
        auto reading = std::async(std::launch::async, [&] {
            std::string bytes(count, '\0');
            long n = m_port.Read(bytes.data(), count, limits);
            // An error (-1) and a read without bytes (0) both become an empty string. Tests that
            // need to tell them apart call Read directly.
            bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
            return bytes;
        });
        AdvanceUntil(
            [&] { return reading.wait_for(milliseconds(0)) == std::future_status::ready; });
        return reading.get();
    }

    // Members are destroyed in reverse order, so the port goes before the descriptors of the pair.
    UniqueFd m_far;
    UniqueFd m_near;
    std::string m_path;
    SerialPort m_port;
};

TEST_F(SerialPortTest, OpenFailures) {
    SerialPort second;
    // m_port still holds the terminal, and a second opening is refused even within the same
    // process.
    EXPECT_EQ(second.Open(m_path), EBUSY);
    EXPECT_EQ(second.Open(HomePath("no-such-port")), ENOENT);
    WriteFile(HomePath("plain-file"), "x");
    EXPECT_EQ(second.Open(HomePath("plain-file")), ENOTTY);
    EXPECT_FALSE(second.IsOpen());

    m_port.Close();
    // The same object and path succeed once the holder has closed, so the failed attempts left
    // nothing behind that blocks it.
    EXPECT_EQ(second.Open(m_path), 0);
}

// The mapping itself; a pseudo-terminal keeps neither parity nor data bits.
TEST(SerialTermios, SettingsInTermiosTerms) {
    struct Case {
        const char* name;
        // A plain function pointer, which the lambdas in the table convert to because they capture
        // nothing.
        void (*change)(SerialSettings&);
        speed_t speed;
        tcflag_t cflagSet;
        // Bits that must end up off. CS8 contains the bit of CS7 (octal 060 and 040), so the
        // seven-bit case names just the remaining bit, 020.
        tcflag_t cflagClear;
        // Compared exactly among INPCK, IXON and IXOFF, so a 0 here demands that all three are
        // off.
        tcflag_t iflagSet;
    };
    // Mark and space parity are odd and even parity with CMSPAR added: mark has PARODD set, space
    // has it clear. Plain odd parity therefore has to clear CMSPAR.
    const Case cases[] = {
        {"19200 8N1", [](SerialSettings& s) { s.baudRate = 19200; }, B19200, CS8,
         PARENB | CSTOPB | CRTSCTS, 0},
        {"9600 7E2",
         [](SerialSettings& s) {
             s.dataBits = 7;
             s.parity = SerialParity::Even;
             s.stopBits = SerialStopBits::Two;
         },
         B9600, CS7 | PARENB | CSTOPB, CS8 & ~CS7, INPCK},
        {"odd", [](SerialSettings& s) { s.parity = SerialParity::Odd; }, B9600, PARENB | PARODD,
         CMSPAR, INPCK},
        {"mark", [](SerialSettings& s) { s.parity = SerialParity::Mark; }, B9600,
         PARENB | PARODD | CMSPAR, 0, INPCK},
        {"space", [](SerialSettings& s) { s.parity = SerialParity::Space; }, B9600, PARENB | CMSPAR,
         PARODD, INPCK},
        {"one and a half stop bits as two",
         [](SerialSettings& s) { s.stopBits = SerialStopBits::OnePointFive; }, B9600, CSTOPB, 0, 0},
        {"CTS flow", [](SerialSettings& s) { s.ctsOutputFlow = true; }, B9600, CRTSCTS, 0, 0},
        {"RTS handshake", [](SerialSettings& s) { s.rtsControl = LineControl::Handshake; }, B9600,
         CRTSCTS, 0, 0},
        {"XON/XOFF", [](SerialSettings& s) { s.xonXoffInput = s.xonXoffOutput = true; }, B9600, 0,
         CRTSCTS, IXON | IXOFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SerialSettings settings;
        c.change(settings);
        termios tio{};
        tio.c_cflag = CS8 | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS;  // all to be set right
        // On from the start, so that the cases expecting 0 pass only if ToTermios clears these
        // flags.
        tio.c_iflag = INPCK | IXON | IXOFF;
        ASSERT_EQ(ToTermios(settings, tio), 0);
        EXPECT_EQ(cfgetospeed(&tio), c.speed);
        EXPECT_EQ(tio.c_cflag & c.cflagSet, c.cflagSet);
        EXPECT_EQ(tio.c_cflag & c.cflagClear, 0u);
        EXPECT_EQ(tio.c_iflag & (INPCK | IXON | IXOFF), c.iflagSet);
        // Not everything survives the way back: one and a half and two stop bits both become
        // CSTOPB, and CTS flow and RTS handshake both become CRTSCTS. Just rate, data bits and
        // parity are compared for that reason.
        SerialSettings back = FromTermios(tio);
        EXPECT_EQ(back.baudRate, settings.baudRate);
        EXPECT_EQ(back.dataBits, settings.dataBits);
        EXPECT_EQ(back.parity, settings.parity);
    }
}

TEST_F(SerialPortTest, SettingsReachTheTerminal) {
    SerialSettings settings;
    settings.baudRate = 19200;
    settings.stopBits = SerialStopBits::OnePointFive;
    settings.xonXoffOutput = true;
    settings.xonChar = 0x01;
    settings.xoffChar = 0x02;
    ASSERT_EQ(m_port.Apply(settings), 0);
    // The port reports one and a half stop bits as applied, although the terminal can show just
    // CSTOPB, which also stands for two.
    EXPECT_EQ(m_port.Settings(), settings);
    termios tio = Terminal();
    EXPECT_EQ(cfgetospeed(&tio), B19200);
    EXPECT_EQ(tio.c_cflag & CSTOPB, CSTOPB);
    // IXON belongs to output and IXOFF to input, so with xonXoffOutput alone IXOFF stays off.
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF), IXON);
    EXPECT_EQ(tio.c_cc[VSTART], 0x01);
    EXPECT_EQ(tio.c_cc[VSTOP], 0x02);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);  // raw since the port was opened
}

TEST_F(SerialPortTest, RefusedSettingsChangeNothing) {
    SerialSettings good;
    good.baudRate = 38400;
    ASSERT_EQ(m_port.Apply(good), 0);
    // The unary plus turns each lambda into a function pointer. Without it the two would have
    // different types and the braced list would not compile.
    for (auto change : {+[](SerialSettings& s) { s.baudRate = 12345; },
                        +[](SerialSettings& s) { s.dataBits = 9; }}) {
        SerialSettings bad = good;
        change(bad);
        EXPECT_EQ(m_port.Apply(bad), EINVAL);
        EXPECT_EQ(m_port.Settings(), good);
        // Looks at the terminal as well as the port's record, as a refusal halfway could have
        // changed one and not the other.
        termios tio = Terminal();
        EXPECT_EQ(cfgetospeed(&tio), B38400);
    }
}

TEST_F(SerialPortTest, ReadsEndAtTheCountOrALimit) {
    SendFromFar("AB\nCD");
    // The first limit covers the whole read and the second the gap between bytes; {} leaves a
    // limit out. Three of the five bytes satisfy the count, and "CD" stays queued for the next
    // read.
    EXPECT_EQ(ReadOnPort(3, {milliseconds(100), {}}), "AB\n");
    // Fewer bytes than asked: the total limit ends the read.
    auto before = Clock().Elapsed();
    EXPECT_EQ(ReadOnPort(10, {milliseconds(100), {}}), "CD");
    EXPECT_GE(Clock().Elapsed() - before, milliseconds(100));
    // The interval limit ends a read once bytes stop coming.
    SendFromFar("XY");
    EXPECT_EQ(ReadOnPort(10, {{}, milliseconds(5)}), "XY");
    // A total limit of 0 takes what is there.
    SendFromFar("Z");
    char byte = 0;
    // Needs no second thread: with a total limit of 0 the read doesn't wait for the clock to move.
    EXPECT_EQ(m_port.Read(&byte, 1, {milliseconds(0), {}}), 1);
    // With nothing queued the answer is 0, which differs from the -1 of a closed port.
    EXPECT_EQ(m_port.Read(&byte, 1, {milliseconds(0), {}}), 0);
}

TEST_F(SerialPortTest, WriteAndPurge) {
    EXPECT_EQ(m_port.Write("hello", 5), 5);
    char far[5];
    ASSERT_EQ(::read(m_far.Get(), far, 5), 5);
    // The five bytes carry no closing zero, so the length is passed.
    EXPECT_EQ(std::string(far, 5), "hello");

    SendFromFar("junk");
    EXPECT_EQ(m_port.InputQueued(), 4);
    // The first flag selects the input queue, whose count falls from 4 to 0.
    EXPECT_EQ(m_port.Purge(true, false), 0);
    EXPECT_EQ(m_port.InputQueued(), 0);

    m_port.Close();
    EXPECT_EQ(m_port.Write("x", 1), -1);
    EXPECT_EQ(m_port.Read(far, 1, {}), -1);
}

TEST_F(SerialPortTest, ComPortNumbersAndTheirMap) {
    RegistryKey map;
    ASSERT_EQ(RegistryKey::Create("Software\\Halvor\\Instruments\\SerialPorts", map),
              RegistryStatus::Ok);
    map.SetValue("COM3", RegistryValue::FromString(m_path));
    map.SetValue("COM4", RegistryValue::FromString("ttyUSB0"));  // not a path: ignored
    // Without a usable map entry, COM n is /dev/ttyS(n - 1): 1 gives ttyS0 and 12 gives ttyS11.
    // COM3 takes the mapped path, COM4 falls back to ttyS3 because its entry is ignored, and 0 is
    // no port and gives an empty path.
    const struct {
        int port;
        std::string path;
    } cases[] = {{1, "/dev/ttyS0"}, {12, "/dev/ttyS11"}, {3, m_path}, {4, "/dev/ttyS3"}, {0, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        EXPECT_EQ(ComPortPath(c.port), c.path);
    }
}

}  // namespace
}  // namespace tolk
