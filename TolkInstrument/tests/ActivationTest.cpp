// The program TolkInstrument started through activation, on the shared
// virtual clock: it serves its clients and ends once nothing holds it.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "BuildTreePaths.h"
#include "Platform/com/ClassObjects.h"
#include "Platform/ipc/SharedSegment.h"
#include "Platform/paths/Paths.h"
#include "Platform/process/ProcessList.h"
#include "Platform/rpc/Endpoint.h"
#include "Platform/testsupport/ChildProcess.h"
#include "TolkInstrument/VordelServerClass.h"
#include "TolkInstrument/tests/LocalServerFixture.h"

namespace tolk::testing {
namespace {

class ActivationTest : public LocalServerTest {
protected:
    void SetUp() override {
        LocalServerTest::SetUp();
        ASSERT_EQ(RegisterClassServer(VordelServerRegistration(TolkInstrument_PATH)), S_OK);
    }
    void TearDown() override {
        if (const pid_t server = ServerPid()) ::kill(server, SIGKILL);
        LocalServerTest::TearDown();
    }

    // The server program of this test's namespace, 0 when none runs.
    static pid_t ServerPid() {
        const std::string mark = "TOLK_IPC_NAMESPACE=" + IpcNamespace();
        for (const ProcessInfo& process : ListProcesses()) {
            if (process.executable != TolkInstrument_PATH || !ProcessRunning(process.pid)) continue;
            std::ifstream file("/proc/" + std::to_string(process.pid) + "/environ");
            const std::string environment{std::istreambuf_iterator<char>(file), {}};
            if (environment.find(mark + '\0') != std::string::npos) return process.pid;
        }
        return 0;
    }
    // A new object of the program, started for it in bounded time.
    static CComPtr<IVordelServer> NewRemoteServer() {
        const auto before = std::chrono::steady_clock::now();
        CComPtr<IVordelServer> server;
        EXPECT_EQ(CoCreateInstance(CLSID_VordelServer, nullptr, CLSCTX_LOCAL_SERVER,
                                   IID_IVordelServer, reinterpret_cast<void**>(&server)),
                  S_OK);
        EXPECT_LT(std::chrono::steady_clock::now() - before, tolk::testing::kServerStartBound);
        return server;
    }
};

TEST_F(ActivationTest, ServesTwoObjectsAndEndsOneSecondAfterTheLastRelease) {
    CComPtr<IVordelServer> first = NewRemoteServer();
    CComPtr<IVordelServer> second = NewRemoteServer();
    const pid_t server = ServerPid();
    ASSERT_NE(server, 0);
    const std::optional<std::string> endpoint = rpc::EndpointPath(CLSID_VordelServer);
    ASSERT_TRUE(endpoint);
    EXPECT_FALSE(std::filesystem::exists(*endpoint + ".lock")) << "the starter's lock file stays";
    CComPtr<IInstrument> host;
    ASSERT_EQ(first->QueryInterface(IID_IInstrument, reinterpret_cast<void**>(&host)), S_OK);
    EXPECT_EQ(WhileTimeMoves([&] { return HostIdentify(host, "Vordel_1", 2); }), S_OK);
    EXPECT_EQ(ScriptIdentify(second, "Vordel_1"), S_OK);
    EXPECT_TRUE(ProcessRunning(server));

    host.Release();
    first.Release();
    EXPECT_TRUE(ProcessRunning(server));
    // The program's last steps may run before this thread looks at the
    // clock again: time is taken from before the release.
    const auto released = Clock().Now();
    second.Release();
    AdvanceUntilEnded(server);
    const Clock::Duration ending = Clock().Now() - released;
    // The program pauses a second before it ends. It must not wait for the
    // shutdown monitor's own look every 5 s: the last release wakes it. The
    // bound leaves room for a slow (sanitized, loaded) program, during
    // which the clock may move on to the program's next idle deadlines.
    EXPECT_GE(ending, std::chrono::milliseconds(1000));
    EXPECT_LT(ending, std::chrono::milliseconds(4000));
    // Each object's pump-system object is gone; the registered one, which
    // the interface table held until the program left COM, ended its system.
    EXPECT_EQ(LogCount("CVordelInstr destructor called"), 2u);
    EXPECT_EQ(LogCount("oVordel:Terminate"), 1u);
}

// SIGTERM ends the program as its last client's going would: the client's
// objects released, its shared objects and its endpoint removed, exit 0.
TEST_F(ActivationTest, SigtermEndsTheProgramAsTheLastClientsGoingDoes) {
    const std::vector<std::string> sharedBefore = NamespaceObjects(IpcNamespace());
    CComPtr<IVordelServer> object = NewRemoteServer();
    const pid_t server = ServerPid();
    ASSERT_NE(server, 0);
    CComPtr<IInstrument> host;
    ASSERT_EQ(object->QueryInterface(IID_IInstrument, reinterpret_cast<void**>(&host)), S_OK);
    EXPECT_EQ(WhileTimeMoves([&] { return HostIdentify(host, "Vordel_1", 2); }), S_OK);
    const std::optional<std::string> endpoint = rpc::EndpointPath(CLSID_VordelServer);
    ASSERT_TRUE(endpoint);
    ASSERT_TRUE(std::filesystem::exists(*endpoint));

    ASSERT_EQ(::kill(server, SIGTERM), 0);
    AdvanceUntilEnded(server);
    EXPECT_EQ(LogCount("CVordelInstr destructor called"), 1u);
    EXPECT_EQ(LogCount("ReleaseStatics"), 1u);
    EXPECT_FALSE(std::filesystem::exists(*endpoint));
    EXPECT_EQ(NamespaceObjects(IpcNamespace()), sharedBefore);
    EXPECT_EQ(host->GetStatus(nullptr, nullptr), RPC_E_DISCONNECTED);
}

TEST_F(ActivationTest, ServesTwoClientsAndReleasesTheObjectsOfAKilledOne) {
    ChildProcess client(LocalServerClient_PATH, {});
    ASSERT_EQ(client.ReadLine(), "ready 0x00000000");
    const pid_t server = ServerPid();
    ASSERT_NE(server, 0);
    CComPtr<IVordelServer> mine = NewRemoteServer();
    EXPECT_EQ(ServerPid(), server);

    client.Kill();
    client.Wait();
    AdvanceUntil([&] { return LogCount("FinalRelease(0)") == 1; }, std::chrono::seconds(30));
    EXPECT_TRUE(ProcessRunning(server));
    CComBSTR detail;
    EXPECT_EQ(mine->get_statusDetail(&detail), S_OK);

    mine.Release();
    AdvanceUntilEnded(server);
}

// A client's lock holds the program while another client's objects come and
// go; only its release lets the program end.
TEST_F(ActivationTest, AClientsLockKeepsTheServerPastTheLastObject) {
    CComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(CLSID_VordelServer, CLSCTX_LOCAL_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&factory)),
              S_OK);
    ASSERT_EQ(factory->LockServer(TRUE), S_OK);
    ChildProcess other(LocalServerClient_PATH, {});
    ASSERT_EQ(other.ReadLine(), "ready 0x00000000");
    const pid_t server = ServerPid();
    ASSERT_NE(server, 0);
    other.CloseInput();
    EXPECT_EQ(other.Wait(), 0);
    AdvanceUntil([&] { return LogCount("FinalRelease(0)") == 1; }, std::chrono::seconds(30));

    // Long past the monitor's look and the program's end pause.
    const auto released = Clock().Now();
    AdvanceUntil([&] { return Clock().Now() - released >= std::chrono::seconds(12); });
    EXPECT_EQ(LogCount("ReleaseStatics"), 0u);
    CComPtr<IVordelServer> later = NewRemoteServer();
    EXPECT_EQ(ServerPid(), server);
    CComBSTR detail;
    EXPECT_EQ(later->get_statusDetail(&detail), S_OK);
    later.Release();
    EXPECT_TRUE(ProcessRunning(server));

    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    AdvanceUntilEnded(server);
    EXPECT_EQ(LogCount("ReleaseStatics"), 1u);
}

}  // namespace
}  // namespace tolk::testing
