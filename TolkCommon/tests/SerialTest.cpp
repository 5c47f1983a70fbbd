/*
 * Drives a CSerial over a test line whose far end the tests read and write themselves. The fixture
 * maps that line as COM1, then Opened() hands each test a connection that has been identified and
 * opened, in that order. The tests follow settings from storage into the open port, find where a
 * read ends and what a closed port answers, and compare the line settings before and after each
 * flow control setter.
 */
#include "TolkCommon/connections/Serial.h"

#include <future>

#include "TolkCommon/connections/TransportFactory.h"
#include "TolkCommon/services/ModelAndRootFolder.h"
#include "TolkCommon/tests/LogFixture.h"
#include "TolkCommon/tests/PtyLine.h"

namespace tolk::testing {
namespace {

class SerialTest : public LogFixture {
protected:
    void SetUp() override {
        LogFixture::SetUp();
        LogSettings(4);
        SetInstrumentModelID("Zolan");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // line that did not open.
        ASSERT_TRUE(m_line.IsOpen());
        m_line.MapAs("COM1");
    }
    // The caller owns the connection. A failed open is recorded by EXPECT_EQ and the connection is
    // still returned, because ASSERT_EQ cannot be used in a function that returns a value.
    std::unique_ptr<CSerial> Opened() {
        auto serial = std::make_unique<CSerial>("Drevin_1");
        serial->SetIdentification("Drevin_1", "Ixtal", 0);
        EXPECT_EQ(serial->open(), 0);
        return serial;
    }

    // Outlives the connections, which are locals of the test bodies.
    PtyLine m_line;
};

// On the first open the values written to storage differ from those in use: 38400 baud is stored
// while the port runs at 19200 with two stop bits. After close(), a new SetIdentification() and
// open(), the stored 38400 applies.
TEST_F(SerialTest, FirstSettingsAreWrittenBackAndTheConstructionValuesUsed) {
    auto serial = Opened();
    const std::pair<const char*, uint32_t> written[] = {
        {"ComPort", 1}, {"BaudRate", 38400}, {"DataBits", 8}, {"Parity", 0}, {"StopBits", 0}};
    for (const auto& [name, value] : written) {
        EXPECT_EQ(Stored(kDrevinConfigurationKey, name), RegistryValue::FromDword(value)) << name;
    }
    EXPECT_EQ(serial->GetState(), CConnection::Idle);
    EXPECT_EQ(serial->LineSettings().baudRate, 19200u);
    EXPECT_EQ(serial->LineSettings().stopBits, SerialStopBits::Two);
    EXPECT_EQ(serial->close(), 0);
    EXPECT_EQ(serial->GetState(), CConnection::Disconnected);

    // Identifying again is what takes over the stored values, as the ComPort checks further down
    // show without another open().
    serial->SetIdentification("Drevin_1", "Ixtal", 0);
    ASSERT_EQ(serial->open(), 0);
    EXPECT_EQ(serial->LineSettings().baudRate, 38400u);
    const std::string log = LogText("log.txt");
    const std::string note = "one and a half stop bits are not available, using two";
    // Must be fatal: if the note were absent, npos + 1 would wrap to 0 and the next search would
    // start at the beginning. With a hit, that search starts one character later and finds only a
    // second copy.
    ASSERT_NE(log.find(note), std::string::npos);
    EXPECT_EQ(log.find(note, log.find(note) + 1), std::string::npos);  // once

    // The port as text or as a number.
    PutRegistry(kDrevinConfigurationKey, "ComPort", RegistryValue::FromString("3"));
    // Port() follows the stored value at once, although the connection is still open from before.
    serial->SetIdentification("Drevin_1", "Ixtal", 0);
    EXPECT_EQ(serial->Port(), 3);
    PutRegistry(kDrevinConfigurationKey, "ComPort", RegistryValue::FromDword(5));
    serial->SetIdentification("Drevin_1", "Ixtal", 0);
    EXPECT_EQ(serial->Port(), 5);

    auto made = MakeTransport(TransportKind::Serial, nullptr, "Drevin_1");
    EXPECT_NE(dynamic_cast<CSerial*>(made.get()), nullptr);
}

// The line feed counts as part of what is read: "ab\ncd" gives 3 bytes. The "cd" behind it has no
// line feed, so the second read gives up after the gap and returns 0, not 2.
TEST_F(SerialTest, PlainReadEndsAtTheLineFeedOrAfterAGapOf100Ms) {
    auto serial = Opened();
    char buffer[100];
    ASSERT_TRUE(m_line.WriteAtFar("ab\ncd"));
    EXPECT_EQ(serial->read(0, buffer, sizeof buffer), 3);
    EXPECT_EQ(std::string(buffer, 3), "ab\n");

    // "cd" came, the line feed does not.
    auto reading = std::async(std::launch::async, [&] { return serial->read(0, buffer, 100); });
    // The read blocks on its own thread while this one moves the time on. Waiting 0 seconds merely
    // polls the future, and get() below ends the other thread's use of buffer.
    AdvanceUntil(
        [&] { return reading.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    EXPECT_EQ(reading.get(), 0);

    EXPECT_EQ(serial->write(0, const_cast<char*>("GO\r"), 3), 3);
    EXPECT_EQ(m_line.ReadAtFar(3), "GO\r");
    serial->close();
    // Starts at 7 so that the 0 below proves WritePort sets the count on a closed port too.
    unsigned long written = 7;
    EXPECT_EQ(serial->WritePort("X", 1, &written), 0u);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(serial->read(0, buffer, sizeof buffer), 0);
}

// The cases run in order on one connection, so each starts from what the one before left. That
// gives every "off" case something to undo, and lets "agilent" show that it clears the
// abortOnError set just before it.
TEST_F(SerialTest, EachFlowControlSetterChangesOnlyItsOwnFields) {
    auto serial = Opened();
    using Change = std::function<void(SerialSettings&)>;
    struct Case {
        const char* what;
        std::function<unsigned long(CSerial&)> call;
        Change expected;
    };
    const Case cases[] = {
        {"xon/xoff on", [](CSerial& s) { return s.EnableXonXoff(0x11, 0x13, 10, 20); },
         [](SerialSettings& s) {
             s.xonXoffOutput = s.xonXoffInput = true;
             s.txContinueOnXoff = false;
             s.xonChar = 0x11;
             s.xoffChar = 0x13;
             s.xonLimit = 10;
             s.xoffLimit = 20;
         }},
        {"xon/xoff off", [](CSerial& s) { return s.DisableXonXoff(); },
         [](SerialSettings& s) {
             // txContinueOnXoff is not listed, so it has to keep the false from the case before.
             s.xonXoffOutput = s.xonXoffInput = false;
             s.xonChar = s.xoffChar = 0;
             s.xonLimit = s.xoffLimit = 0;
         }},
        {"cts/rts on", [](CSerial& s) { return s.EnableCtsRts(); },
         [](SerialSettings& s) {
             s.ctsOutputFlow = true;
             s.rtsControl = LineControl::Handshake;
         }},
        {"cts/rts off", [](CSerial& s) { return s.DisableCtsRts(); },
         [](SerialSettings& s) {
             s.ctsOutputFlow = false;
             s.rtsControl = LineControl::Off;
         }},
        {"dtr/dsr on", [](CSerial& s) { return s.EnableDtrDsr(); },
         [](SerialSettings& s) { s.dtrControl = LineControl::Handshake; }},
        {"dtr/dsr off", [](CSerial& s) { return s.DisableDtrDsr(); },
         [](SerialSettings& s) { s.dtrControl = LineControl::Off; }},
        {"error char on", [](CSerial& s) { return s.EnableErrorChar('?'); },
         [](SerialSettings& s) {
             s.errorCharEnabled = true;
             s.errorChar = '?';
         }},
        {"error char off", [](CSerial& s) { return s.DisableErrorChar(); },
         [](SerialSettings& s) { s.errorCharEnabled = false; }},
        {"abort on error", [](CSerial& s) { return s.ErrorAbort(1); },
         [](SerialSettings& s) { s.abortOnError = true; }},
        {"agilent", [](CSerial& s) { return s.EnableAgilentProtocol(); },
         [](SerialSettings& s) {
             s.dtrControl = LineControl::On;
             s.rtsControl = LineControl::Handshake;
             s.abortOnError = false;
         }},
    };
    for (const Case& c : cases) {
        // Expected is a copy of the current settings with the case's own changes applied.
        // Comparing the whole structure also catches a setter that touches a field it should leave
        // alone.
        SerialSettings expected = serial->LineSettings();
        c.expected(expected);
        EXPECT_EQ(c.call(*serial), 0u) << c.what;
        EXPECT_EQ(serial->LineSettings(), expected) << c.what;
    }
    // Answers 1 here, where the setters above answer 0.
    EXPECT_EQ(serial->EnableAgilentTimeouts(), 1u);
    const CSerial::Timeouts& t = serial->TimeoutSettings();
    EXPECT_EQ((std::vector<uint32_t>{t.readInterval, t.readMultiplier, t.readConstant,
                                     t.writeMultiplier, t.writeConstant}),
              (std::vector<uint32_t>{2, 0, 50, 100, 1}));
}

}  // namespace
}  // namespace tolk::testing
