// IeeeDevice against the simulated bus, with a scripted device at address 4.
#include <filesystem>
#include <future>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/ipc/NamedMutex.h"
#include "Platform/testsupport/TolkTest.h"
#include "Simulators/gpibbus/TestBus.h"
#include "TolkCommon/bus/BusPort.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkRemote/gpib/IeeeDevice.h"

namespace {

using namespace std::chrono_literals;
using tolk::sim::ScriptedDevice;

// Sends commands from an IeeeDevice through a simulated bus to a scripted device and judges the
// outcome by the bytes the device received, the sleeps on the test clock, and the retry and
// diagnostic logs. SetUp starts the bus and writes the logging settings before a test builds its
// IeeeDevice. Transact makes one write-and-read exchange; BusHolder occupies the bus mutex for the
// lock tests. Sleeps, log lines and received commands add up within a test, so later counts
// include earlier exchanges.
class IeeeDeviceTest : public tolk::testing::TolkTest {
protected:
    static constexpr int kAddress = 4;

    void SetUp() override {
        TolkTest::SetUp();
        m_bus = std::make_unique<tolk::sim::TestBus>();
        m_device = m_bus->AddScriptedDevice(kAddress);
        SetRegistryString(kInstrumentsRegistryKey, "RetryLogFile", RetryLogPath());
        SetRegistryInt(kInstrumentsRegistryKey, "Log", DiagDebug);
    }
    void TearDown() override {
        m_bus.reset();
        TolkTest::TearDown();
    }

    std::string RetryLogPath() const { return HomePath("retry.log"); }
    std::vector<std::string> RetryLog() const {
        std::vector<std::string> lines;
        std::istringstream text(ReadFile(RetryLogPath()));
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        return lines;
    }
    // Both arguments go into the pattern unescaped, so characters with a meaning in regular
    // expressions keep it.
    bool DiagnosticLogHas(const std::string& category, const std::string& text) const {
        std::regex line("\\[" + category + "\\] [0-9a-f]+ " + text + "\n");
        return std::regex_search(ReadFile(HomePath("Log/log.txt")), line);
    }
    std::vector<tolk::Clock::Duration> Pauses() { return Clock().Sleeps(); }

    bool Transact(IeeeDevice& device, const std::string& command, std::string* reply,
                  int expectedLength = 0, int bufferSize = 64) {
        // One byte more than ReadWriteData is told about, filled with '#', so a terminating zero
        // that was not written is noticed even when the reply fills the buffer.
        std::vector<char> buffer(static_cast<size_t>(bufferSize) + 1, '#');
        int length = bufferSize;
        bool passed = device.ReadWriteData(command.data(), static_cast<int>(command.size()),
                                           buffer.data(), &length, 0, expectedLength);
        EXPECT_EQ(buffer[static_cast<size_t>(length)], '\0');
        *reply = std::string(buffer.data(), static_cast<size_t>(length));
        return passed;
    }

    std::unique_ptr<tolk::sim::TestBus> m_bus;
    std::shared_ptr<ScriptedDevice> m_device;
};

// Holds the bus mutex on a thread of its own until released.
class BusHolder {
public:
    // Returns only once the thread owns the mutex, so a test that has built a holder can rely on
    // the bus being taken. Locking and releasing both happen on that thread.
    BusHolder() {
        std::promise<void> held;
        auto heldFuture = held.get_future();
        m_thread = std::thread([this, &held] {
            auto mutex = tolk::NamedMutex::Open(BusPort::kMutexName);
            mutex->Wait(tolk::kInfinite);
            held.set_value();
            m_release.get_future().wait();
            mutex->Release();
        });
        heldFuture.wait();
    }
    // Joining after the release means the mutex is free when the scope ends, so code after it can
    // use the bus at once.
    ~BusHolder() {
        m_release.set_value();
        m_thread.join();
    }

private:
    std::promise<void> m_release;
    std::thread m_thread;
};

TEST_F(IeeeDeviceTest, SecondaryAddressIsSetBeforeEachTransfer) {
    IeeeDevice plain(kAddress, false, 0);
    IeeeDevice secondary(kAddress, true, 0);
    EXPECT_EQ(plain.GetAddress(), kAddress);
    // Built without secondary addressing, this device ignores the 3 and the bus sees no secondary
    // address.
    EXPECT_TRUE(plain.WriteData("AB", 2, 3));
    EXPECT_TRUE(secondary.WriteData("CD", 2, 3));
    std::string reply;
    EXPECT_TRUE(Transact(secondary, "EF", &reply));
    EXPECT_EQ(reply, "EF");

    auto received = m_device->Received();
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].secondary, tolk::sim::kNoSecondary);
    EXPECT_EQ(received[1].secondary, 3);
    EXPECT_EQ(received[1].bytes, "CD");
    EXPECT_TRUE(received[1].end);
    // Transact passes 0, so the 3 of the transfer before must not linger.
    EXPECT_EQ(received[2].secondary, 0);
    EXPECT_TRUE(plain.IsOk());
    EXPECT_TRUE(Pauses().empty());
    EXPECT_TRUE(RetryLog().empty());
}

TEST_F(IeeeDeviceTest, ReplyMustEchoTheCommand) {
    IeeeDevice device(kAddress, false, 0);
    m_device->On("ABCD", "ABCDdata");
    std::string reply;
    EXPECT_TRUE(Transact(device, "ABCD", &reply));
    EXPECT_EQ(reply, "ABCDdata");

    // Two wrong bytes in every attempt: six attempts, five pauses, two
    // lines per attempt.
    m_device->On("ABCD", "AXCY");
    EXPECT_FALSE(Transact(device, "ABCD", &reply));
    EXPECT_EQ(reply, "AXCY");
    EXPECT_EQ(Pauses(), std::vector<tolk::Clock::Duration>(5, 1000ms));
    std::vector<std::string> lines = RetryLog();
    ASSERT_EQ(lines.size(), 12u);
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_NE(lines[i].find("WRONG RESPONSE (04:00)- Cmd:ABCD Rsp(0,4):AXCY Retries:" +
                                std::to_string(i / 2) + " "),
                  std::string::npos)
            << lines[i];
    }
    // One command from the first exchange and six from the failed one.
    EXPECT_EQ(m_device->Received().size(), 7u);
}

// Guards the echo check against reading past the bytes received.
TEST_F(IeeeDeviceTest, ReplyShorterThanTheCommandIsNoEcho) {
    IeeeDevice device(kAddress, false, 0);
    m_device->On("ABCDEF", "ABC");
    std::string reply;
    // The three bytes received match as far as they go, yet the exchange fails. Unlike the two
    // wrong bytes in the test before, a short reply gives one log line per attempt, six in total.
    EXPECT_FALSE(Transact(device, "ABCDEF", &reply));
    EXPECT_EQ(reply, "ABC");
    ASSERT_EQ(RetryLog().size(), 6u);
    EXPECT_NE(RetryLog()[5].find("WRONG RESPONSE (04:00)- Cmd:ABCDEF Rsp(0,3):ABC Retries:5"),
              std::string::npos);
}

TEST_F(IeeeDeviceTest, ReplyIsCutToTheBuffer) {
    IeeeDevice device(kAddress, false, 0);
    m_device->On("AB", "AB345678901234567890");
    std::string reply;
    // The reply has 20 bytes and the buffer takes 8. The cut is no failure here, where the
    // expected length is 0 and the two command bytes are echoed.
    EXPECT_TRUE(Transact(device, "AB", &reply, 0, 8));
    EXPECT_EQ(reply, "AB345678");
}

TEST_F(IeeeDeviceTest, WrongByteCountIsRetried) {
    IeeeDevice device(kAddress, false, 0);
    m_device->On("ABCD", "ABCD567890");
    std::string reply;
    // The echo is right, so only the count can fail: 12 bytes expected, 10 received, shown in the
    // log as Rsp(12,10).
    EXPECT_FALSE(Transact(device, "ABCD", &reply, 12));
    EXPECT_EQ(RetryLog().size(), 6u);
    EXPECT_NE(RetryLog()[0].find("BYTE COUNT FAILED (04:00)- Cmd:ABCD Rsp(12,10):ABCD567890 "
                                 "Retries:0 "),
              std::string::npos);

    // One answer a byte too long, then the right one.
    m_device->Inject(ScriptedDevice::Fault::WrongLength);
    // The first attempt uses up the fault and the second succeeds, adding one log line to six and
    // one pause to five.
    EXPECT_TRUE(Transact(device, "ABCD", &reply, 10));
    EXPECT_EQ(reply, "ABCD567890");
    EXPECT_EQ(RetryLog().size(), 7u);
    EXPECT_EQ(Pauses().size(), 6u);
}

TEST_F(IeeeDeviceTest, RetryLogLines) {
    IeeeDevice device(kAddress, false, 0);
    std::string reply;
    // An injected fault spoils one attempt; the retry goes through, so the call succeeds and
    // leaves a single line with Retries:0.
    m_device->Inject(ScriptedDevice::Fault::RefuseWrite);
    EXPECT_TRUE(device.WriteData("W1", 2, 0));
    m_device->Inject(ScriptedDevice::Fault::NoAnswer);
    EXPECT_TRUE(Transact(device, "R1", &reply));
    {
        BusHolder holder;
        // With the bus held, building the device has to wait for the lock too, so it also runs
        // while the clock moves. Building and writing together are expected to leave only one lock
        // line.
        auto impatient =
            WhileTimeMoves([] { return std::make_unique<IeeeDevice>(7, false, 1500); });
        EXPECT_FALSE(WhileTimeMoves([&] { return impatient->WriteData("L1", 2, 0); }));
    }

    const std::string stamp = R"(^ \w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d\.\d{3} - )";
    const std::string driver =
        R"( ibsta:0x[0-9a-f]{4} iberr:\d{3} ibcntl:0x[0-9a-f]{4} \(ZolanRemote\)$)";
    const std::vector<std::string> expected = {
        stamp + R"(WRITE FAILED \(04:00\)- Cmd:W1 Retries:0)" + driver,
        stamp + R"(READ FAILED \(04:00\)- Cmd:R1 Rsp\(0,0\): Retries:0)" + driver,
        stamp + R"(Failed Lock in IeeeDevice Cmd:\(07\)$)",
    };
    std::vector<std::string> lines = RetryLog();
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_TRUE(std::regex_search(lines[i], std::regex(expected[i]))) << lines[i];
    }
    // ERR is 0x8000 and TIMO 0x4000; together they make c the first hex digit.
    EXPECT_NE(lines[1].find("ibsta:0xc"), std::string::npos);  // ERR and TIMO
}

TEST_F(IeeeDeviceTest, NoRetryLogWithoutAFileName) {
    // Set before the device is built. The exchange below fails on purpose, since a successful one
    // would leave no retry log in either case.
    SetRegistryString(kInstrumentsRegistryKey, "RetryLogFile", "");
    IeeeDevice device(kAddress, false, 0);
    m_device->On("AB", "XY");
    std::string reply;
    EXPECT_FALSE(Transact(device, "AB", &reply));
    EXPECT_FALSE(std::filesystem::exists(RetryLogPath()));
}

TEST_F(IeeeDeviceTest, BusHeldLongerThanTheLockTimeOut) {
    std::unique_ptr<IeeeDevice> device;
    {
        BusHolder holder;
        device = WhileTimeMoves([] { return std::make_unique<IeeeDevice>(kAddress, false, 1500); });
        // Read after construction, so only the write's own wait is measured against the 1500 ms.
        auto before = Clock().Elapsed();
        EXPECT_FALSE(WhileTimeMoves([&] { return device->WriteData("AB", 2, 0); }));
        EXPECT_GE(Clock().Elapsed() - before, 1500ms);
        EXPECT_FALSE(WhileTimeMoves([&] { return device->SendInterfaceClear(); }));
    }
    EXPECT_TRUE(m_device->Received().empty());
    EXPECT_EQ(m_device->InterfaceClears(), 0);
    EXPECT_TRUE(DiagnosticLogHas("IeeeDevice", "LOCK FAILED"));
    EXPECT_TRUE(DiagnosticLogHas("SendInterfaceClear", "LOCK FAILED"));

    // The device that could not be opened opens at its next transaction.
    EXPECT_TRUE(device->WriteData("AB", 2, 0));
    ASSERT_EQ(m_device->Received().size(), 1u);
    EXPECT_EQ(m_device->Received()[0].bytes, "AB");
}

// Guards against a device whose open failed talking to descriptor 0, the
// board itself.
TEST_F(IeeeDeviceTest, DeviceThatCannotOpenStaysOffTheBus) {
    m_bus->Stop();
    IeeeDevice device(kAddress, false, 0);
    EXPECT_FALSE(device.WriteData("AB", 2, 0));
    std::string reply;
    EXPECT_FALSE(Transact(device, "AB", &reply));
    EXPECT_EQ(reply, "");
    EXPECT_FALSE(device.IsOk());
    // A failed open gives up at once, without the pauses between attempts that a wrong reply
    // brings.
    EXPECT_TRUE(Pauses().empty());

    // The old bus has to be gone first: assigning make_unique directly would build the new bus
    // while the old one still exists.
    m_bus.reset();
    m_bus = std::make_unique<tolk::sim::TestBus>();
    m_device = m_bus->AddScriptedDevice(kAddress);
    // The same IeeeDevice object is used: it opens at this exchange, now that a bus is there.
    EXPECT_TRUE(Transact(device, "AB", &reply));
    EXPECT_EQ(reply, "AB");
}

TEST_F(IeeeDeviceTest, InterfaceClearAndTriggers) {
    auto other = m_bus->AddScriptedDevice(7);
    IeeeDevice device(kAddress, false, 0);

    EXPECT_TRUE(device.SendInterfaceClear());
    EXPECT_EQ(m_device->InterfaceClears(), 1);
    EXPECT_EQ(Pauses(), std::vector<tolk::Clock::Duration>{2000ms});
    EXPECT_TRUE(device.IsControllerInCharge());

    device.Trigger();
    EXPECT_EQ(m_device->Triggers(), 1);
    EXPECT_EQ(other->Triggers(), 0);

    device.TriggerAll(nullptr);  // every address 0 to 30 in one group trigger
    EXPECT_EQ(m_device->Triggers(), 2);
    EXPECT_EQ(other->Triggers(), 1);

    // The list ends at -1, so the 4 behind it is not triggered: address 4 stays at 2 triggers
    // while 7 goes from 1 to 2.
    const int onlySeven[] = {7, -1, 4};
    device.TriggerAll(onlySeven);
    EXPECT_EQ(m_device->Triggers(), 2);
    EXPECT_EQ(other->Triggers(), 2);

    m_bus->Stop();
    EXPECT_FALSE(device.SendInterfaceClear());
}

}  // namespace
