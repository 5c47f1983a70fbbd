/*
 * Drives CGpibConnection against a simulated GPIB bus and checks its settings, its packet and text
 * exchanges, its triggers and the values it answers on failure. Settings go into the registry
 * first; SetIdentification reads them, Configure then claims the board, and only after that are
 * exchanges made. A scripted device on the TestBus answers the requests and records what reached
 * it, so the tests can compare both ends. With the simulated flag the connection answers by itself
 * and needs no bus.
 */
#include "BuildTreePaths.h"
#include "TolkCommon/connections/GpibConnection.h"

#include <cstring>
#include <future>

#include "Platform/gpib/Gpib.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Simulators/gpibbus/TestBus.h"
#include "TolkCommon/connections/TransportFactory.h"
#include "TolkCommon/tests/BaseCommands.h"
#include "TolkCommon/tests/PacketBytes.h"
#include "TolkCommon/tests/RegistryFixture.h"

namespace tolk::testing {
namespace {

using sim::ScriptedDevice;

// Copies by length, so packets that contain zero bytes compare whole instead of ending at the
// first zero.
std::string Text(const Bytes& bytes) {
    return {bytes.begin(), bytes.end()};
}

// Keeps one command table for the connections and requests of a test. They receive it by pointer
// or read numbers from it, and as a fixture member it outlives the connections local to a test
// body.
class GpibConnectionTest : public RegistryFixture {
protected:
    // A connection to the device at `address`, configured on the test bus.
    std::unique_ptr<CGpibConnection> Connected(int address = 4, int flags = 0) {
        // Must come before SetIdentification, which is the call that takes the address from the
        // registry.
        PutRegistry(kDrevinConfigurationKey, "Address",
                    RegistryValue::FromDword(static_cast<uint32_t>(address)));
        auto connection = std::make_unique<CGpibConnection>(&m_commands, "Drevin_1");
        connection->SetIdentification("Drevin_1", "Ixtal", flags);
        // With flags of 0 a TestBus must already be alive, or Configure fails here. A device at
        // the address is not needed: Connected(5) in the failure test passes without one. Being an
        // EXPECT, a failure is reported and the connection is still returned.
        EXPECT_EQ(connection->Configure(), 0);
        return connection;
    }
    // A status request, as the instrument builds it.
    std::unique_ptr<CInstrMsg> StatusRequest() {
        // The caller owns the message and must keep it alive during Transact, which is given the
        // bare pointer.
        auto request = std::make_unique<CInstrMsg>();
        request->BuildRequest(m_commands.m_nGetStatus);
        return request;
    }

    BaseCommands m_commands;
};

TEST_F(GpibConnectionTest, SettingsComeFromTheRegistryWithDefaultsWrittenBack) {
    struct Case {
        const char* what;
        std::optional<RegistryValue> address;
        std::optional<RegistryValue> deviceAddress;
        int expected;
        std::optional<RegistryValue> addressAfter;
    };
    // A numeric "Address" wins, then a numeric "deviceAddress", then the default 4. In the third
    // row the text "7" is not taken as a number, so 12 from "deviceAddress" serves and the text
    // stays stored; in the fourth row nothing else is there, and the default 4 replaces the text.
    const Case cases[] = {
        {"none", {}, {}, 4, RegistryValue::FromDword(4)},
        {"number", RegistryValue::FromDword(9), {}, 9, RegistryValue::FromDword(9)},
        {"text falls back", RegistryValue::FromString("7"), RegistryValue::FromDword(12), 12,
         RegistryValue::FromString("7")},
        {"text alone", RegistryValue::FromString("7"), {}, 4, RegistryValue::FromDword(4)},
    };
    for (const Case& c : cases) {
        // Each row starts without both values, since SetIdentification may have written an address
        // back in the row before. The deletion is skipped when the key cannot be opened.
        RegistryKey key;
        if (RegistryKey::Open(kDrevinConfigurationKey, key) == RegistryStatus::Ok) {
            key.DeleteValue("Address");
            key.DeleteValue("deviceAddress");
        }
        if (c.address) PutRegistry(kDrevinConfigurationKey, "Address", *c.address);
        if (c.deviceAddress)
            PutRegistry(kDrevinConfigurationKey, "deviceAddress", *c.deviceAddress);
        CGpibConnection connection(&m_commands, "Drevin_1");
        // Before SetIdentification no address has been read, so the name is built with 0.
        EXPECT_EQ(connection.DeviceName(), "DEV0") << c.what;
        connection.SetIdentification("Drevin_1", "Ixtal", 0);
        EXPECT_EQ(connection.Address(), c.expected) << c.what;
        EXPECT_EQ(connection.DeviceName(), "DEV" + std::to_string(c.expected)) << c.what;
        EXPECT_EQ(connection.BoardName(), "GPIB0") << c.what;
        EXPECT_EQ(Stored(kDrevinConfigurationKey, "Address"), c.addressAfter) << c.what;
    }
    // The test has not stored a board name up to here, so this value was written back by
    // SetIdentification.
    EXPECT_EQ(Stored(kDrevinConfigurationKey, "boardName"), RegistryValue::FromString("GPIB0"));
    PutRegistry(kDrevinConfigurationKey, "boardName", RegistryValue::FromString("GPIB1"));
    CGpibConnection other(&m_commands, "Drevin_1");
    other.SetIdentification("Drevin_1", "Ixtal", 0);
    EXPECT_EQ(other.BoardName(), "GPIB1");

    // A board name that is present but unusable is left as stored (only a
    // missing value is written back); the default board serves meanwhile.
    const RegistryValue unusable[] = {RegistryValue::FromDword(1),
                                      RegistryValue::FromString(std::string(3000, 'G'))};
    // This differs from the address, where an unusable text without a "deviceAddress" is replaced
    // by the default.
    for (const RegistryValue& stored : unusable) {
        PutRegistry(kDrevinConfigurationKey, "boardName", stored);
        CGpibConnection connection(&m_commands, "Drevin_1");
        connection.SetIdentification("Drevin_1", "Ixtal", 0);
        EXPECT_EQ(connection.BoardName(), "GPIB0");
        EXPECT_EQ(Stored(kDrevinConfigurationKey, "boardName"), stored);
    }
}

TEST_F(GpibConnectionTest, TheFactoryMakesItForTheBus) {
    // The factory hands back a base pointer, so the cast tells which class was made. It also gives
    // null for an empty result, which fails the check as well.
    auto made = MakeTransport(TransportKind::Gpib, &m_commands, "Drevin_1");
    EXPECT_NE(dynamic_cast<CGpibConnection*>(made.get()), nullptr);
}

TEST_F(GpibConnectionTest, ConfigureOpenTransactResetAndTriggerReachTheDevice) {
    sim::TestBus bus;
    auto device = bus.AddScriptedDevice(7);
    auto connection = Connected(7);
    EXPECT_EQ(connection->GetState(), CConnection::Idle);
    EXPECT_EQ(connection->open(), 0);
    // The count runs from the moment the device joined the bus, so it covers both the Configure
    // inside Connected and this open.
    EXPECT_EQ(device->InterfaceClears(), 2);

    auto request = StatusRequest();
    // The scripted answer is keyed to the exact bytes of the packet, taken from the request before
    // it is sent.
    const std::string sent = Text(PacketOf(request->GetStream()));
    // The length is given because the answer begins with a zero byte; without it the string would
    // be empty.
    const std::string answer("\x00\x00\x02\x00\x05\x00", 6);
    device->On(sent, answer);
    CInstrMsg reply;
    EXPECT_EQ(connection->Transact(request.get(), &reply), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(reply.GetBufferPtr()), 6), answer);

    // A text command wants no answer: only the write.
    CInstrMsg text;
    // The cast selects the overload that takes a text instead of a command number.
    text.BuildRequest(reinterpret_cast<const unsigned char*>("RUN"));
    device->SetEcho(false);
    EXPECT_EQ(connection->Transact(&text, &reply), 0);
    // Two writes are expected, the request and the text. ASSERT stops the test before the indexing
    // below if fewer arrived.
    ASSERT_EQ(device->Received().size(), 2u);
    EXPECT_EQ(device->Received()[0].bytes, sent);
    EXPECT_TRUE(device->Received()[0].end);

    EXPECT_EQ(connection->Reset(), 0);
    EXPECT_EQ(device->Clears(), 1);
    EXPECT_EQ(connection->GlobalExecuteTrigger(), 0);
    EXPECT_EQ(device->Triggers(), 1);
}

TEST_F(GpibConnectionTest, FailedBusCallsAnswerTheStatusWordOrMinusOne) {
    {
        // No bus: Configure answers the status word of the failed call.
        auto connection = std::make_unique<CGpibConnection>(&m_commands, "Drevin_1");
        connection->SetIdentification("Drevin_1", "Ixtal", 0);
        // Only the ERR bit is tested, as the status word can carry other bits beside it.
        int status = connection->Configure();
        EXPECT_NE(status & tolk::ERR, 0);
        EXPECT_EQ(connection->GetState(), CConnection::Initial);
    }
    sim::TestBus bus;
    auto device = bus.AddScriptedDevice(4);
    auto connection = Connected(4);
    auto request = StatusRequest();
    CInstrMsg reply;
    // A marker byte: a read into the reply after the refused write would replace it.
    reply.GetBufferPtr()[0] = 0xEE;

    device->Inject(ScriptedDevice::Fault::RefuseWrite);
    EXPECT_EQ(connection->Transact(request.get(), &reply), -1);
    EXPECT_EQ(reply.GetBufferPtr()[0], 0xEE);  // no read after a failed write

    device->Inject(ScriptedDevice::Fault::NoAnswer);
    EXPECT_EQ(connection->Transact(request.get(), &reply), -1);

    // The device goes away: writes find no listener.
    auto absent = Connected(5);
    // Configure succeeded for address 5, so the missing device shows only once something is sent
    // to it.
    EXPECT_EQ(absent->Transact(request.get(), &reply), -1);
    EXPECT_EQ(absent->GlobalExecuteTrigger(), -1);

    connection->SetState(CConnection::Disconnected);
    EXPECT_EQ(connection->Reset(), -1);
    EXPECT_EQ(connection->GlobalExecuteTrigger(), -1);
    // The device is still on the bus and would have counted a clear or a trigger, so the zeros
    // show that a disconnected connection gives up before reaching it.
    EXPECT_EQ(device->Clears(), 0);
    EXPECT_EQ(device->Triggers(), 0);

    // Another board than the bus has.
    PutRegistry(kDrevinConfigurationKey, "boardName", RegistryValue::FromString("GPIB1"));
    // Built by hand because Connected expects Configure to succeed.
    CGpibConnection otherBoard(&m_commands, "Drevin_1");
    otherBoard.SetIdentification("Drevin_1", "Ixtal", 0);
    EXPECT_NE(otherBoard.Configure() & tolk::ERR, 0);
}

TEST_F(GpibConnectionTest, TransactGritsReadsAtMostSizeLessOneAndEndsTheReply) {
    sim::TestBus bus;
    auto device = bus.AddScriptedDevice(4);
    auto connection = Connected(4);
    device->On("*IDN?", "ABCDEFGHIJ");
    device->On("OK?", "OK");

    char reply[8];
    std::memset(reply, 'x', sizeof reply);
    // A size of 5 allows four characters and the NUL, which fill reply[0] to reply[4]. The 'x'
    // left in reply[5] shows that nothing was written beyond the size.
    EXPECT_EQ(connection->TransactGrits("*IDN?", reply, 5), 0);
    EXPECT_STREQ(reply, "ABCD");
    EXPECT_EQ(reply[5], 'x');

    std::memset(reply, 'x', sizeof reply);
    // The reply is shorter than the buffer, so the NUL has to follow the bytes received, not stand
    // at the buffer's end.
    EXPECT_EQ(connection->TransactGrits("OK?", reply, sizeof reply), 0);
    EXPECT_STREQ(reply, "OK");

    device->SetEcho(false);
    // Without a reply buffer the text is only written and no answer is read.
    EXPECT_EQ(connection->TransactGrits("GO", nullptr, 0), 0);
    EXPECT_EQ(device->Received().back().bytes, "GO");  // without its NUL

    device->Inject(ScriptedDevice::Fault::NoAnswer);
    // The buffer still holds "OK" from the exchange above; a failed read has to empty it so the
    // caller cannot take an old answer for a new one.
    EXPECT_EQ(connection->TransactGrits("OK?", reply, sizeof reply), -1);
    EXPECT_STREQ(reply, "");
    device->Inject(ScriptedDevice::Fault::RefuseWrite);
    EXPECT_EQ(connection->TransactGrits("OK?", reply, sizeof reply), -1);
}

TEST_F(GpibConnectionTest, BusMutexHeldByAnotherProcessFailsTheTriggerAndKeepsTheState) {
    sim::TestBus bus;
    auto device = bus.AddScriptedDevice(4);
    auto connection = Connected(4);
    ChildProcess child(CommonTestChild_PATH, {"mutex", "HALVORIEEE488MUTEX"});
    // Waiting for this line makes sure the child owns the mutex before the trigger tries to take
    // it.
    ASSERT_EQ(child.ReadLine(), "held");

    // The trigger waits for the mutex, so it runs on a second thread while this one keeps
    // AdvanceUntil going until the future is ready.
    auto trigger =
        std::async(std::launch::async, [&] { return connection->GlobalExecuteTrigger(); });
    AdvanceUntil(
        [&] { return trigger.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    EXPECT_EQ(trigger.get(), -1);
    // Failing to get the mutex does not count as losing the connection, which is why the last
    // trigger works without another Configure.
    EXPECT_EQ(connection->GetState(), CConnection::Idle);
    EXPECT_EQ(device->Triggers(), 0);

    // Closing its input lets the child end, and Wait returns after it has, so the mutex is no
    // longer held when the trigger is repeated.
    child.CloseInput();
    child.Wait();
    EXPECT_EQ(connection->GlobalExecuteTrigger(), 0);
}

TEST_F(GpibConnectionTest, SimulatedConnectionAnswersTheCannedBytesWithoutABus) {
    auto connection = Connected(4, CConnection::kSimulatedFlag);
    EXPECT_EQ(connection->GetState(), CConnection::Idle);
    EXPECT_EQ(connection->open(), 0);
    CInstrMsg reply;
    // The temporary request lives until the end of the full expression, long enough for Transact.
    EXPECT_EQ(connection->Transact(StatusRequest().get(), &reply), 0);
    const Bytes status{0x00, 0x00, 0x1D, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x3F, 0x00,
                       0x00, 0xB4, 0x42, 0x00, 0x00, 0x20, 0x41, 0x00, 0x00, 0x00, 0x00,
                       0x00, 0x00, 0xCE, 0x42, 0x01, 0x01, 0x00, 0x00, 0x00};
    EXPECT_EQ(Bytes(reply.GetBufferPtr(), reply.GetBufferPtr() + status.size()), status);

    CInstrMsg unknown;
    unknown.BuildRequest(m_commands.m_nEnterRemote);
    // Fills the reply so the end of the next answer can be seen: six bytes are written and the
    // seventh still reads 0xEE.
    std::memset(reply.GetBufferPtr(), 0xEE, 8);
    EXPECT_EQ(connection->Transact(&unknown, &reply), 0);
    EXPECT_EQ(Bytes(reply.GetBufferPtr(), reply.GetBufferPtr() + 7),
              (Bytes{0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0xEE}));
    EXPECT_EQ(connection->GlobalExecuteTrigger(), 0);
}

}  // namespace
}  // namespace tolk::testing
