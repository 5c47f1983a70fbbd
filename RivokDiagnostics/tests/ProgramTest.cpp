// The program as the pump-system server starts it: a process of its own,
// offscreen, sharing the test's registry, named objects and virtual time;
// and its command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/TolkTest.h"
#include "RivokDiagnostics/core/ServiceCode.h"
#include "RivokDiagnostics/testsupport/OrganizerFixture.h"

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
        tolk::testing::ChildProcess program(RivokDiagnostics_PATH, args);
        return program.Wait();
    }
};

// Started without an argument, the program polls the configured
// organizer's model.
TEST_F(ProgramTest, StartedWithoutArgumentsPollsTheOrganizer) {
    rivok_testing::SimulatedOrganizer organizer;
    rivok_testing::ConfigureOrganizer(organizer.Address());
    tolk::testing::ChildProcess program(RivokDiagnostics_PATH, {});
    ASSERT_TRUE(program.Started());
    auto polled = [&] {
        const std::vector<int> commands = organizer.Commands();
        return std::count(commands.begin(), commands.end(), 21) >= 2;
    };
    // Time moves in short steps until the program has joined it and polled
    // twice; a guard of real time bounds the wait.
    const auto guard = std::chrono::steady_clock::now() + 10s;
    while (!polled() && std::chrono::steady_clock::now() < guard) Clock().AdvanceUntil(polled, 2s);
    EXPECT_TRUE(polled());
    program.Kill(SIGTERM);
    program.Wait();
}

TEST_F(ProgramTest, HelpAndBadArgumentsGiveTheirExitCodes) {
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_EQ(Run({"-Vordel1"}), 2);
    EXPECT_EQ(Run({"--set-service-code", "1234"}), 2);
}

// --set-service-code stores the code read from standard input; the code
// given is then the one that unlocks, and an empty one is refused.
TEST_F(ProgramTest, SetServiceCodeReadsTheCodeFromItsInput) {
    {
        tolk::testing::ChildProcess program(RivokDiagnostics_PATH, {"--set-service-code"});
        program.CloseInput();
        EXPECT_EQ(program.Wait(), 2);
    }
    EXPECT_FALSE(rivok::IsServiceCode(""));
    tolk::testing::ChildProcess program(RivokDiagnostics_PATH, {"--set-service-code"});
    program.WriteLine("8642");
    program.CloseInput();
    EXPECT_EQ(program.Wait(), 0);
    EXPECT_EQ(program.ReadLine(), "");  // nothing said about the code
    EXPECT_TRUE(rivok::IsServiceCode("8642"));
    EXPECT_FALSE(rivok::IsServiceCode("8643"));
}

}  // namespace
