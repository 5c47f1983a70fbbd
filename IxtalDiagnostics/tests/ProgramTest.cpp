// The program as the pump-system server starts it: a process of its own,
// offscreen, sharing the test's registry, named objects and virtual time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "IxtalDiagnostics/testsupport/DiagnosticsFixture.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/TolkTest.h"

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
};

// Started for pump m + 1 (" -Vordel2" for m = 1), the program polls that
// pump's model, and no other.
TEST_F(ProgramTest, StartedForAPumpPollsItsModel) {
    diag_testing::SimulatedPump pump1;
    diag_testing::SimulatedPump pump2;
    diag_testing::ConfigurePump(1, pump1.Address());
    diag_testing::ConfigurePump(2, pump2.Address());
    tolk::testing::ChildProcess program(IxtalDiagnostics_PATH, {"-Vordel2"});
    ASSERT_TRUE(program.Started());
    auto polled = [&] {
        const std::vector<int> commands = pump2.Commands();
        return std::count(commands.begin(), commands.end(), 21) >= 2;
    };
    // Time moves in short steps until the program has joined it and polled
    // twice; a guard of real time bounds the wait (it takes well under a
    // second unless the machine is busy).
    const auto guard = std::chrono::steady_clock::now() + 10s;
    while (!polled() && std::chrono::steady_clock::now() < guard) Clock().AdvanceUntil(polled, 2s);
    EXPECT_TRUE(polled());
    EXPECT_TRUE(pump1.Commands().empty());
    program.Kill(SIGTERM);
    program.Wait();
}

TEST_F(ProgramTest, HelpAndBadArgumentsGiveTheirExitCodes) {
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_EQ(Run({"-Vordel2", "--pump=2"}), 2);
}

}  // namespace
