// The instrument models by themselves: what they answer, and how the
// Tamber controller's run and the Corrin heater's temperature move on the
// suite's clock.
#include <csignal>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "BuildTreePaths.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/TolkTest.h"
#include "Simulators/gpibbus/ModelTable.h"
#include "Simulators/gpibbus/models/CorrinModel.h"
#include "Simulators/gpibbus/models/DetectorModel.h"
#include "Simulators/gpibbus/models/TamberModel.h"
#include "Simulators/gpibbus/tests/GpibTestFixture.h"

namespace tolk::sim {
namespace {

using namespace std::chrono_literals;

// Writes `message` with END and, for a query, reads the answer.
std::string Ask(BusDevice& device, const std::string& message) {
    EXPECT_TRUE(device.Receive(kNoSecondary, message, true));
    // A command leaves no bytes to read; the marker "(none)" lets a test expect that silence as
    // plainly as a reply.
    return device.Talk(kNoSecondary).bytes.value_or("(none)");
}

// Needs the suite's clock but no bus: the models are called directly, so a failure here lies in
// the model and not in the transport.
class ModelsTest : public testing::TolkTest {};

TEST_F(ModelsTest, TamberRunsItsGradientOnTheRunClock) {
    TamberModel tamber;
    EXPECT_EQ(Ask(tamber, "ID"), "ID,PMPTamber,3.21");
    EXPECT_EQ(Ask(tamber, "PU,R,10"), "PU,R,100");
    EXPECT_EQ(Ask(tamber, "PM,P,    0.00,02.00,100,0,0,0,01"), "(none)");
    Ask(tamber, "PM,P,   10.00,04.00,50,50,0,0,06");
    Ask(tamber, "PM,O");
    // Flow reads in hundredths. The run clock still stands at 0, so the first row's 2.00 applies
    // and reads 200.
    EXPECT_EQ(Ask(tamber, "PU,R,0"), "PU,R,200");
    Ask(tamber, "@D,CL,G,0");
    // Arming alone does not move the clock; the trigger that follows starts it.
    EXPECT_EQ(Ask(tamber, "CL,R"), "CL,0.00");
    tamber.Trigger();
    Clock().Advance(5min);
    EXPECT_EQ(Ask(tamber, "CL,R"), "CL,5.00");
    // Halfway between the rows at 0 and 10 minutes: 2.00 + (4.00 - 2.00) * 5 / 10 = 3.00, read as
    // 300. The second percentage moves from 0 to 50 in the same way and reads 25.
    EXPECT_EQ(Ask(tamber, "PU,R,0"), "PU,R,300");
    EXPECT_EQ(Ask(tamber, "PU,R,2"), "PU,R,25");
    EXPECT_EQ(Ask(tamber, "DA,R,2"), "DA,R,450.0");
    Ask(tamber, "PM,H");
    Clock().Advance(5min);
    EXPECT_EQ(Ask(tamber, "PU,R,0"), "PU,R,300");  // held
    Ask(tamber, "PM,R");
    // Holding froze the flow but not the run clock, which has reached 10 minutes. The resumed
    // program therefore jumps to the last row's 4.00 and does not continue from 3.00.
    EXPECT_EQ(Ask(tamber, "PU,R,0"), "PU,R,400");
    Ask(tamber, "CL,Q,0");
    Clock().Advance(1min);
    // The clock was stopped at 10.00, so the extra minute does not show. Stopping keeps the
    // reading; "CL,Z" is what sets it to zero.
    EXPECT_EQ(Ask(tamber, "CL,R"), "CL,10.00");
    Ask(tamber, "CL,Z,0");
    EXPECT_EQ(Ask(tamber, "CL,R"), "CL,0.00");
    Ask(tamber, "PM,Q");
    EXPECT_EQ(Ask(tamber, "PU,R,0"), "PU,R,0");
    // A trigger that was not armed starts nothing.
    tamber.Trigger();
    EXPECT_FALSE(tamber.RunClockRunning());
}

TEST_F(ModelsTest, TamberEventsAndSettings) {
    TamberModel tamber;
    Ask(tamber, "EP,T,00001.50,+,2");
    Ask(tamber, "PU,S,13,1");
    // A contact closure starts the run clock without the arming a device trigger needs.
    tamber.ContactClosure();
    EXPECT_EQ(Ask(tamber, "PU,R,12"), "PU,R,0");
    Clock().Advance(2min);
    // The clock has passed 1.50, so the event has closed output 2, which parameter 12 reads.
    // Parameter 13 was set directly and needed no event.
    EXPECT_EQ(Ask(tamber, "PU,R,12"), "PU,R,1");
    EXPECT_EQ(Ask(tamber, "PU,R,13"), "PU,R,1");
}

TEST_F(ModelsTest, TamberAndCorrinSettingsOfTheBusProgram) {
    std::string why;
    auto tamber = MakeModel("tamber", {{"head", "250"}, {"status", "8"}, {"heater", "no"}}, &why);
    ASSERT_NE(tamber, nullptr) << why;
    EXPECT_EQ(Ask(*tamber, "PU,R,10"), "PU,R,250");
    // The status is given in decimal but answered as four hex digits.
    EXPECT_EQ(Ask(*tamber, "ST,G"), "ST,G,0000,0008");
    EXPECT_EQ(Ask(*tamber, "TM,R"), "TM,R,-1.0");
    EXPECT_EQ(Ask(*MakeModel("tamber", {}, &why), "TM,R"), "TM,R,25.0");
    // One case for each kind of refusal: a word other than yes or no, text for a number, a number
    // below 0, and a setting the model does not have.
    for (const ModelSettings& bad : std::vector<ModelSettings>{
             {{"heater", "maybe"}}, {{"status", "x"}}, {{"head", "-1"}}, {{"speed", "1"}}}) {
        EXPECT_EQ(MakeModel("tamber", bad, &why), nullptr) << bad.begin()->first;
        EXPECT_FALSE(why.empty());
    }
    // Secondary address 0 is a real address and differs from having none, which is the only form
    // this controller hears.
    EXPECT_FALSE(tamber->Listens(0));
    EXPECT_TRUE(tamber->Listens(kNoSecondary));
    EXPECT_NE(MakeModel("corrin", {}, &why), nullptr);
    // Settings belong to a model: "head" is valid for the tamber and refused here.
    EXPECT_EQ(MakeModel("corrin", {{"head", "1"}}, &why), nullptr);
}

TEST_F(ModelsTest, CorrinMovesTowardItsSetPointUnlessForced) {
    CorrinModel corrin;
    EXPECT_EQ(Ask(corrin, "ID"), "ID,TMPKELDON,1.40");
    // Temperatures travel in tenths of a degree without a decimal point: 220 is 22.0.
    EXPECT_EQ(Ask(corrin, "PA,Q,Z1M"), "PA,Q,Z1M220");
    Ask(corrin, "PA,X,Z1S300E");
    Ask(corrin, "PA,X,Z1O650E");
    Clock().Advance(30s);
    // On its way from 22.0 to the set point of 30.0, the heater has gained 3 degrees in 30
    // seconds.
    EXPECT_EQ(Ask(corrin, "PA,Q,Z1M"), "PA,Q,Z1M250");
    EXPECT_EQ(Ask(corrin, "PA,Q,Z1O"), "PA,Q,Z1O650");
    corrin.Force(71.0);
    Clock().Advance(10min);
    EXPECT_EQ(Ask(corrin, "PA,Q,Z1M"), "PA,Q,Z1M710");
    corrin.Release();
    Clock().Advance(10min);
    // Once released, it returns from the forced 71.0 to the set point, which had been kept
    // meanwhile, and stays there.
    EXPECT_EQ(Ask(corrin, "PA,Q,Z1M"), "PA,Q,Z1M300");
    EXPECT_EQ(Ask(corrin, "PA,X,Z1SxE"), "(none)");
    // The set point command with "x" for its number was ignored, so the earlier 30.0 stands.
    EXPECT_DOUBLE_EQ(corrin.SetPoint(), 30.0);
}

TEST_F(ModelsTest, DetectorSettingsOfTheBusProgram) {
    std::string why;
    for (auto [settings, id] : {std::tuple{ModelSettings{}, "ID,DETVarrow,5"},
                                std::tuple{ModelSettings{{"name", "Sethra"}}, "ID,DETSethra,5"},
                                std::tuple{ModelSettings{{"name", "Quillon"}, {"version", "2.10"}},
                                           "ID,DETQuillon,2.10"}}) {
        auto detector = MakeModel("detector", settings, &why);
        ASSERT_NE(detector, nullptr) << why;
        EXPECT_EQ(Ask(*detector, "ID"), id);
        EXPECT_EQ(Ask(*detector, "ZZ"), "(none)");
        EXPECT_FALSE(detector->Listens(0));
        EXPECT_TRUE(detector->Listens(kNoSecondary));
    }
    // Names are case-sensitive, and a comma in the version would add a field to the
    // comma-separated "ID" reply.
    for (const ModelSettings& bad : std::vector<ModelSettings>{{{"name", "varrow"}},
                                                               {{"name", ""}},
                                                               {{"version", ""}},
                                                               {{"version", "5,1"}},
                                                               {{"head", "1"}}}) {
        EXPECT_EQ(MakeModel("detector", bad, &why), nullptr) << bad.begin()->second;
        EXPECT_FALSE(why.empty());
    }
}

// A device trigger and a group trigger are one count.
TEST_F(GpibBusTest, DetectorCountsItsTriggers) {
    auto detector = std::make_shared<DetectorModel>("Varrow", "5");
    m_bus->Bus().Attach(9, detector);
    EXPECT_EQ(ibtrg(OpenDevice(9)) & ERR, 0);
    const Addr4882_t everyone[] = {MakeAddr(4, 0), MakeAddr(9, 0), NOADDR};
    EXPECT_EQ(TriggerList(0, everyone) & ERR, 0);
    EXPECT_EQ(detector->Triggers(), 2);
}

TEST_F(GpibBusTest, BusProgramHostsTheInstrumentModels) {
    std::string socket = HomePath("machine-bus.sock");
    testing::ChildProcess bus(TOLK_GPIB_BUS_PROGRAM,
                              {"--socket", socket, "--device", "5=tamber:head=250", "--device",
                               "6=corrin", "--device", "7=detector:name=Varrow,version=4"});
    ASSERT_TRUE(bus.Started());
    // Waiting for this line makes sure the program serves the socket before the first call tries
    // to reach it.
    EXPECT_EQ(bus.ReadLine(), "tolk-gpib-bus: serving " + socket);
    // Must come before the devices are opened: it directs this process's bus calls to the child
    // program and away from the fixture's own bus.
    setenv("TOLK_GPIB_BUS", socket.c_str(), 1);
    for (auto [address, query, answer] :
         {std::tuple{5, "PU,R,10", "PU,R,250"}, std::tuple{6, "ID", "ID,TMPKELDON,1.40"},
          std::tuple{7, "ID", "ID,DETVarrow,4"}}) {
        int ud = OpenDevice(address);
        EXPECT_EQ(ibwrt(ud, query, static_cast<long>(std::strlen(query))) & ERR, 0);
        char buffer[32] = {};
        // One byte is left unread so that the zeroed buffer stays terminated for the string
        // comparison.
        EXPECT_EQ(ibrd(ud, buffer, sizeof(buffer) - 1) & (ERR | END), END);
        EXPECT_STREQ(buffer, answer);
    }
    bus.Kill(SIGTERM);
    // SIGTERM is an orderly end: the program exits with 0 and is not killed by the signal.
    EXPECT_EQ(bus.Wait(), 0);
}

}  // namespace
}  // namespace tolk::sim
