// The program as the pump-system server starts it: a process of its own,
// offscreen, sharing the test's registry, named objects and virtual time,
// started by the test or through the pump-system object.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "IxtalDiagnostics/testsupport/DiagnosticsFixture.h"
#include "Platform/com/CComPtr.h"
#include "Platform/process/ProcessList.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/TolkTest.h"
#include "TolkInstr/server/VordelInstr.h"

namespace {

using namespace std::chrono_literals;

class ProgramTest : public tolk::testing::TolkTest {
protected:
    void SetUp() override {
        TolkTest::SetUp();
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    void TearDown() override {
        unsetenv("QT_QPA_PLATFORM");
        TolkTest::TearDown();
    }
    static int Run(const std::vector<std::string>& args) {
        tolk::testing::ChildProcess program(IxtalDiagnostics_PATH, args);
        return program.Wait();
    }
    // Moves time in short steps until `done` holds; a guard of real time
    // bounds the wait (it takes well under a second unless the machine is
    // busy).
    void WaitFor(const std::function<bool()>& done) {
        const auto guard = std::chrono::steady_clock::now() + 10s;
        while (!done() && std::chrono::steady_clock::now() < guard) Clock().AdvanceUntil(done, 2s);
    }
    // Two status reads of the pump: the program polls it.
    static bool PolledTwice(const diag_testing::SimulatedPump& pump) {
        const std::vector<int> commands = pump.Commands();
        return std::count(commands.begin(), commands.end(), 21) >= 2;
    }
};

// The diagnostics programs that run in this test's namespace: the ones that
// a start left detached, which the test ends itself.
std::vector<pid_t> ProgramsOfThisTest() {
    const std::string mark = std::string("TOLK_IPC_NAMESPACE=") + std::getenv("TOLK_IPC_NAMESPACE");
    std::vector<pid_t> found;
    for (const tolk::ProcessInfo& process : tolk::ListProcesses()) {
        if (process.executable != std::filesystem::canonical(IxtalDiagnostics_PATH)) continue;
        std::ifstream environment("/proc/" + std::to_string(process.pid) + "/environ");
        std::string entry;
        while (std::getline(environment, entry, '\0')) {
            if (entry == mark) found.push_back(process.pid);
        }
    }
    return found;
}

// Started for pump m + 1 (" -Vordel2" for m = 1), the program polls that
// pump's model, and no other.
TEST_F(ProgramTest, StartedForAPumpPollsItsModel) {
    diag_testing::SimulatedPump pump1;
    diag_testing::SimulatedPump pump2;
    diag_testing::ConfigurePump(1, pump1.Address());
    diag_testing::ConfigurePump(2, pump2.Address());
    tolk::testing::ChildProcess program(IxtalDiagnostics_PATH, {"-Vordel2"});
    ASSERT_TRUE(program.Started());
    auto polled = [&] { return PolledTwice(pump2); };
    WaitFor(polled);
    EXPECT_TRUE(polled());
    EXPECT_TRUE(pump1.Commands().empty());
    program.Kill(SIGTERM);
    program.Wait();
}

// The pump-system object starts the program beside its library for pump
// m + 1, detached; the program polls that pump's model.
TEST_F(ProgramTest, StartedThroughThePumpSystemObjectPollsPumpMPlusOne) {
    diag_testing::SimulatedPump pump1;
    diag_testing::SimulatedPump pump2;
    diag_testing::ConfigurePump(1, pump1.Address());
    diag_testing::ConfigurePump(2, pump2.Address());
    // The started program is not the test's child: the test ends it, also
    // when it fails early.
    struct EndStarted {
        ~EndStarted() {
            for (pid_t pid : ProgramsOfThisTest()) ::kill(pid, SIGTERM);
        }
    } end;
    CComPtr<IZolan> zolan;
    ASSERT_EQ(CVordelInstr::Create(tolk::IidOf<IZolan>(), reinterpret_cast<void**>(&zolan)), S_OK);
    ASSERT_EQ(zolan->startIxtalDiagnostics(1), S_OK);
    WaitFor([&] { return PolledTwice(pump2); });
    EXPECT_TRUE(PolledTwice(pump2));
    EXPECT_TRUE(pump1.Commands().empty());
    EXPECT_EQ(ProgramsOfThisTest().size(), 1u);
}

TEST_F(ProgramTest, HelpAndBadArgumentsGiveTheirExitCodes) {
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_EQ(Run({"-Vordel2", "--pump=2"}), 2);
}

}  // namespace
