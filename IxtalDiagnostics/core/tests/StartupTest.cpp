// Start-up of the diagnostics program: which slots name usable pumps, which
// pumps are present, which one the command line selects.
#include <gtest/gtest.h>

#include "IxtalDiagnostics/core/DiagnosticsApp.h"
#include "IxtalDiagnostics/testsupport/DiagnosticsFixture.h"
#include "Platform/testsupport/TolkTest.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkRemote/tests/RemoteFixture.h"

namespace {

using diag_testing::ConfigurePump;
using diag_testing::kConfigurations;
using diag_testing::PutSlot;
using ixtal::kPumpCount;

class StartupTest : public tolk::testing::TolkTest {
protected:
    remote_testing::ShownBoxes m_boxes;
};

// The slots of one system: "Vordel_1\Vordel1" .. "Vordel_1\Vordel4".
TEST_F(StartupTest, SlotsNameUsablePumps) {
    ConfigurePump(1, "127.0.0.1:8001");
    PutSlot("Vordel_1\\Vordel2", "Drevin_1");  // repeats the slot before it
    PutSlot("Vordel_1\\Vordel3", "Rivok_1");   // no Ixtal pump
    ConfigurePump(4, "");                      // no address
    const ixtal::PumpTable pumps = ixtal::ReadPumpTable();
    EXPECT_EQ(pumps[0].configuration, "Drevin_1");
    EXPECT_EQ(pumps[0].name, "Pump 1");
    EXPECT_EQ(pumps[0].url, "127.0.0.1:8001");
    EXPECT_FALSE(pumps[1].Usable());
    EXPECT_FALSE(pumps[2].Usable());
    EXPECT_TRUE(pumps[3].Usable());
    EXPECT_EQ(pumps[3].url, "");

    ixtal::CVordelDiagnosticsApp app;
    ASSERT_TRUE(app.InitApplication(""));
    EXPECT_TRUE(app.PumpPresent(1));
    EXPECT_FALSE(app.PumpPresent(4));  // usable, but without an address
    EXPECT_EQ(app.CurrentPump(), 1);
}

// With MultiPumps 2 to 4 each pump is slot Vordel1 of its own system.
TEST_F(StartupTest, MultiPumpsReadsOneSystemPerPump) {
    tolk::testing::PutRegistry("Software\\Dunmere\\Vozodo", "MultiPumps",
                               tolk::RegistryValue::FromDword(2));
    PutSlot("Vordel_1\\Vordel1", "Drevin_1");
    PutSlot("Vordel_2\\Vordel1", "Drevin_2");
    PutSlot("Vordel_1\\Vordel2", "Drevin_9");  // not a slot of this layout
    const ixtal::PumpTable pumps = ixtal::ReadPumpTable();
    EXPECT_EQ(pumps[0].configuration, "Drevin_1");
    EXPECT_EQ(pumps[1].configuration, "Drevin_2");
    EXPECT_FALSE(pumps[2].Usable());
}

// A configuration's missing values are created, empty, by the first start;
// a name that would step out of its key names no pump.
TEST_F(StartupTest, MissingValuesAreCreatedEmpty) {
    PutSlot("Vordel_1\\Vordel1", "Drevin_7");
    PutSlot("Vordel_1\\Vordel2", "..\\Drevin_8");
    const ixtal::PumpTable pumps = ixtal::ReadPumpTable();
    EXPECT_TRUE(pumps[0].Usable());
    EXPECT_FALSE(pumps[1].Usable());
    const std::string key = kConfigurations + "\\Drevin_7";
    for (const char* value : {"Model", "SN", "Name"}) {
        EXPECT_EQ(GetRegistryString(key, value, "<missing>"), "") << value;
    }
    EXPECT_EQ(GetRegistryString("Software\\Halvor\\Instruments\\Drevin\\Configurations\\#", "URL",
                                "<missing>"),
              "");
}

TEST_F(StartupTest, NoUsablePumpEndsTheStart) {
    PutSlot("Vordel_1\\Vordel1", "Rivok_1");
    ixtal::CVordelDiagnosticsApp app;
    EXPECT_FALSE(app.InitApplication("-Vordel1"));
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"No Ixtal pumps configured!"});
}

TEST(PumpChoiceTest, CommandLineWordSelectsAPresentPump) {
    struct Case {
        const char* commandLine;
        std::array<bool, kPumpCount> present;
        int selected;
    };
    const Case cases[] = {
        {" -Vordel3", {true, false, true, true}, 3},
        {" -Vordel3", {true, false, false, true}, 4},
        // No present pump at or above the one asked for: the first present.
        {" -Vordel3", {true, true, false, false}, 1},
        {"", {false, true, false, true}, 2},
        {"--other", {false, false, true, false}, 3},
        {" -Vordel3 -Vordel1", {true, false, true, false}, 1},  // "Vordel1" is looked for first
        {" -Vordel2", {false, false, false, false}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ixtal::SelectPump(c.present, ixtal::RequestedPump(c.commandLine)), c.selected)
            << c.commandLine;
    }
}

}  // namespace
