// The program as the pump-system server starts it: a process of its own,
// offscreen, sharing the test's registry, named objects and virtual time,
// started by the test or through the pump-system object; and its command
// line.
#include <gtest/gtest.h>

#include <algorithm>

#include "BuildTreePaths.h"
#include "Platform/com/CComPtr.h"
#include "Platform/testsupport/ChildProcess.h"
#include "RivokDiagnostics/core/ServiceCode.h"
#include "RivokDiagnostics/testsupport/OrganizerFixture.h"
#include "TolkCommon/controls/testsupport/QtProgramTest.h"
#include "TolkInstr/server/VordelInstr.h"

namespace {

class ProgramTest : public tolk::testing::QtProgramTest {
protected:
    ProgramTest() : QtProgramTest(RivokDiagnostics_PATH) {}

    // Two status reads of the organizer: the program polls it.
    static bool PolledTwice(const rivok_testing::SimulatedOrganizer& organizer) {
        const std::vector<int> commands = organizer.Commands();
        return std::count(commands.begin(), commands.end(), 21) >= 2;
    }
};

// Started without an argument, the program polls the configured
// organizer's model.
TEST_F(ProgramTest, StartedWithoutArgumentsPollsTheOrganizer) {
    rivok_testing::SimulatedOrganizer organizer;
    rivok_testing::ConfigureOrganizer(organizer.Address());
    tolk::testing::ChildProcess program(Program(), {});
    ASSERT_TRUE(program.Started());
    AdvanceUntilOtherProcess([&] { return PolledTwice(organizer); });
    EXPECT_TRUE(PolledTwice(organizer));
    program.Kill(SIGTERM);
    program.Wait();
}

// The pump-system object starts the program beside its library, detached and
// without an argument; the program polls the configured organizer's model.
TEST_F(ProgramTest, StartedThroughThePumpSystemObjectPollsTheOrganizer) {
    rivok_testing::SimulatedOrganizer organizer;
    rivok_testing::ConfigureOrganizer(organizer.Address());
    // The started program is not the test's child: the test ends it.
    tolk::testing::EndProgramsOfThisTest end(Program());
    CComPtr<IZolan> zolan;
    ASSERT_EQ(CVordelInstr::Create(tolk::IidOf<IZolan>(), reinterpret_cast<void**>(&zolan)), S_OK);
    ASSERT_EQ(zolan->startRivokDiagnostics(), S_OK);
    AdvanceUntilOtherProcess([&] { return PolledTwice(organizer); });
    EXPECT_TRUE(PolledTwice(organizer));
    EXPECT_EQ(tolk::testing::ProgramsOfThisTest(Program()).size(), 1u);
}

TEST_F(ProgramTest, HelpAndBadArgumentsGiveTheirExitCodes) {
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_EQ(Run({"-Vordel1"}), 2);
    EXPECT_EQ(Run({"--set-service-code", "1234"}), 2);
    EXPECT_EQ(Run({"-platform", "offscreen", "-reverse", "-Vordel1"}), 2);
}

// Without a display the arguments are checked all the same, and the
// program ends with one line rather than Qt's abort.
TEST_F(ProgramTest, WithoutADisplayArgumentsAreCheckedAndTheProgramSaysWhy) {
    std::string said;
    EXPECT_EQ(RunWithoutDisplay({"-Vordel9"}, &said), 2);
    EXPECT_EQ(RunWithoutDisplay({}, &said), 1);
    EXPECT_EQ(said,
              "RivokDiagnostics: no display: set DISPLAY or WAYLAND_DISPLAY (or "
              "QT_QPA_PLATFORM=offscreen)");
}

// --set-service-code stores the code read from standard input; the code
// given is then the one that unlocks, and an empty one is refused.
TEST_F(ProgramTest, SetServiceCodeReadsTheCodeFromItsInput) {
    {
        tolk::testing::ChildProcess program(Program(), {"--set-service-code"});
        program.CloseInput();
        EXPECT_EQ(program.Wait(), 2);
    }
    EXPECT_FALSE(rivok::IsServiceCode(""));
    tolk::testing::ChildProcess program(Program(), {"--set-service-code"});
    program.WriteLine("8642");
    program.CloseInput();
    EXPECT_EQ(program.Wait(), 0);
    EXPECT_EQ(program.ReadLine(), "");  // nothing said about the code
    EXPECT_TRUE(rivok::IsServiceCode("8642"));
    EXPECT_FALSE(rivok::IsServiceCode("8643"));
}

}  // namespace
