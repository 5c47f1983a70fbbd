// The program as the pump-system server starts it: a process of its own,
// offscreen, sharing the test's registry, named objects and virtual time,
// started by the test or through the pump-system object.
#include <gtest/gtest.h>

#include <algorithm>

#include "BuildTreePaths.h"
#include "IxtalDiagnostics/testsupport/DiagnosticsFixture.h"
#include "Platform/com/CComPtr.h"
#include "Platform/testsupport/ChildProcess.h"
#include "TolkCommon/controls/testsupport/QtProgramTest.h"
#include "TolkInstr/server/VordelInstr.h"

namespace {

class ProgramTest : public tolk::testing::QtProgramTest {
protected:
    ProgramTest() : QtProgramTest(IxtalDiagnostics_PATH) {}

    // Two status reads of the pump: the program polls it.
    static bool PolledTwice(const diag_testing::SimulatedPump& pump) {
        const std::vector<int> commands = pump.Commands();
        return std::count(commands.begin(), commands.end(), 21) >= 2;
    }
};

// Started for pump m + 1 (" -Vordel2" for m = 1), the program polls that
// pump's model, and no other.
TEST_F(ProgramTest, StartedForAPumpPollsItsModel) {
    diag_testing::SimulatedPump pump1;
    diag_testing::SimulatedPump pump2;
    diag_testing::ConfigurePump(1, pump1.Address());
    diag_testing::ConfigurePump(2, pump2.Address());
    tolk::testing::ChildProcess program(Program(), {"-Vordel2"});
    ASSERT_TRUE(program.Started());
    auto polled = [&] { return PolledTwice(pump2); };
    AdvanceUntilOtherProcess(polled);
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
    // The started program is not the test's child: the test ends it.
    tolk::testing::EndProgramsOfThisTest end(Program());
    CComPtr<IZolan> zolan;
    ASSERT_EQ(CVordelInstr::Create(tolk::IidOf<IZolan>(), reinterpret_cast<void**>(&zolan)), S_OK);
    ASSERT_EQ(zolan->startIxtalDiagnostics(1), S_OK);
    AdvanceUntilOtherProcess([&] { return PolledTwice(pump2); });
    EXPECT_TRUE(PolledTwice(pump2));
    EXPECT_TRUE(pump1.Commands().empty());
    EXPECT_EQ(tolk::testing::ProgramsOfThisTest(Program()).size(), 1u);
}

TEST_F(ProgramTest, HelpAndBadArgumentsGiveTheirExitCodes) {
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_EQ(Run({"-Vordel2", "--pump=2"}), 2);
    // Qt's own options are left to Qt.
    EXPECT_EQ(Run({"-platform", "offscreen", "-style=fusion", "-Vordel9"}), 2);
}

// Without a display the arguments are checked all the same, and the
// program ends with one line rather than Qt's abort.
TEST_F(ProgramTest, WithoutADisplayArgumentsAreCheckedAndTheProgramSaysWhy) {
    std::string said;
    EXPECT_EQ(RunWithoutDisplay({"-Vordel9"}, &said), 2);
    EXPECT_EQ(RunWithoutDisplay({"--help"}, &said), 0);
    EXPECT_EQ(RunWithoutDisplay({"-Vordel1"}, &said), 1);
    EXPECT_EQ(said,
              "IxtalDiagnostics: no display: set DISPLAY or WAYLAND_DISPLAY (or "
              "QT_QPA_PLATFORM=offscreen)");
}

}  // namespace
