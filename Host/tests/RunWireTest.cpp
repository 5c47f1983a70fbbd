// What a run puts on the wire, end to end: the Fennick pump armed for the
// run's time and trigger, the Tamber pump triggered once, Stop reaching
// every pump, and two-decimal times and flows arriving exactly on the Pexin
// wire. The host stand-in drives the local server program against the main
// job's simulated instruments.
#include <fstream>
#include <sstream>

#include "Host/tests/EndToEndFixture.h"
#include "Platform/testsupport/RegistryValues.h"
#include "Simulators/genericpump/CallRecord.h"
#include "Simulators/gpibbus/models/PexinModel.h"
#include "Simulators/gpibbus/models/TamberModel.h"

namespace tolk::testing {
namespace {

using Strings = std::vector<std::string>;

constexpr const char* kHostInstrumentsKey = "Software\\Dunmere\\Vozodo\\Hollin\\Instruments";
constexpr const char* kContactClosureValue = "Detector Triggered By Contact Closure";

// What the device at `primary` received at `secondary` whose text passes
// `keep`, in order.
template <class Keep>
Strings Received(const sim::ScriptedDevice& device, int secondary, Keep keep) {
    Strings kept;
    for (const auto& message : device.Received()) {
        if (message.secondary == secondary && keep(message.bytes)) kept.push_back(message.bytes);
    }
    return kept;
}

// The run enables ("Z,#H..." with "LT,1" or "LR,1") a Pexin module took.
Strings RunEnables(const sim::ScriptedDevice& device) {
    return Received(device, 1, [](const std::string& command) {
        return command.rfind("Z,#H", 0) == 0 || command == "LT,1" || command == "LR,1";
    });
}

bool Took(const sim::ScriptedDevice& device, int secondary, const std::string& command) {
    return !Received(device, secondary, [&](const std::string& c) { return c == command; }).empty();
}

class RunWireTest : public EndToEndTest {
protected:
    // The main job's method with `edits` (text, replacement; each text's
    // first occurrence after the one before) made, written to the home.
    std::string EditedMethod(const std::vector<std::pair<std::string, std::string>>& edits) {
        std::ifstream in(DataFile("method.xml"));
        std::stringstream text;
        text << in.rdbuf();
        std::string method = text.str();
        size_t from = 0;
        for (const auto& [was, becomes] : edits) {
            from = method.find(was, from);
            EXPECT_NE(from, std::string::npos) << was;
            if (from == std::string::npos) return {};
            method.replace(from, was.size(), becomes);
        }
        const std::string path = HomePath("method.xml");
        std::ofstream(path) << method;
        return path;
    }

    template <class Model>
    Model& Device(int primary) {
        return dynamic_cast<Model&>(m_system->BusDevice(primary));
    }
};

// The Fennick pump is armed at SetupMethod for the run the system expects
// (the method's 0.20 min, which outlasts its gradient, and the trigger of
// the host's contact-closure setting) and again at EnableRun only for
// another run time or trigger; the server's device trigger starts only a
// run armed for it.
struct ArmingCase {
    const char* name;
    int contactClosure;
    const char* enableRun;
    Strings enables;  // at SetupMethod, then at EnableRun
    int runsStarted;
    const char* afterTrigger;  // the system's state once triggered
};

void PrintTo(const ArmingCase& c, std::ostream* out) {
    *out << c.name;
}

class FennickArmingTest : public RunWireTest, public ::testing::WithParamInterface<ArmingCase> {};

TEST_P(FennickArmingTest, ThePumpIsArmedForTheRunsTimeAndTrigger) {
    const ArmingCase& c = GetParam();
    PutRegistry(kHostInstrumentsKey, kContactClosureValue,
                RegistryValue::FromDword(static_cast<uint32_t>(c.contactClosure)));
    int code = -1;
    const Lines lines =
        RunHost({"Identify:Vordel_1", "await:IDLE", "SetupMethod:" + DataFile("method.xml"),
                 std::string("EnableRun:") + c.enableRun, "TriggerMethod",
                 std::string("await:") + c.afterTrigger, "Stop", "GetErrorInfo"},
                "GetErrorInfo:", &code);
    SCOPED_TRACE(Transcript(lines));
    const auto& fennick = Device<sim::PexinModel>(kFennick);
    EXPECT_EQ(RunEnables(fennick), c.enables);
    EXPECT_EQ(fennick.RunsStarted(), c.runsStarted);
    EXPECT_EQ(Count(lines, "TriggerMethod: 0x00000000"), 1u);
    EXPECT_EQ(Device<sim::TamberModel>(kTamber).Triggers(), 1) << "the Tamber pump triggered once";
}

INSTANTIATE_TEST_SUITE_P(
    Runs, FennickArmingTest,
    ::testing::Values(
        ArmingCase{"AsExpected", 0, "0,0.2", {"Z,#H0014", "LT,1"}, 1, "RUNNING"},
        ArmingCase{"Longer", 0, "0,0.5", {"Z,#H0014", "LT,1", "Z,#H0032", "LT,1"}, 1, "RUNNING"},
        // A run on the wire trigger waits for the contact, the system idle.
        ArmingCase{"ContactClosure", 1, "1,0.2", {"Z,#H0014", "LR,1"}, 0, "IDLE"},
        ArmingCase{"WireTriggerAfterAll",
                   0,
                   "1,0.2",
                   {"Z,#H0014", "LT,1", "Z,#H0014", "LR,1"},
                   0,
                   "IDLE"}),
    [](const auto& param) { return std::string(param.param.name); });

// Stop during the run ends the flow of every pump.
TEST_F(RunWireTest, StopReachesEveryPump) {
    int code = -1;
    const Lines lines = RunHost(
        {"Identify:Vordel_1", "await:IDLE", "SetupMethod:" + DataFile("method.xml"),
         "EnableRun:0,0.5", "TriggerMethod", "await:RUNNING", "Stop", "await:IDLE", "GetErrorInfo"},
        "GetErrorInfo:", &code);
    SCOPED_TRACE(Transcript(lines));
    EXPECT_EQ(Count(lines, "Stop: 0x00000000"), 1u);
    const auto& fennick = Device<sim::PexinModel>(kFennick);
    const auto& pexin = Device<sim::PexinModel>(kPexin);
    for (int pump = 0; pump < sim::PexinModel::kPumps; ++pump) {
        EXPECT_EQ(fennick.FlowCounts(pump), 0) << "Fennick pump " << pump;
        EXPECT_EQ(pexin.FlowCounts(pump), 0) << "Pexin pump " << pump;
    }
    EXPECT_EQ(Device<sim::TamberModel>(kTamber).Flow(), 0.0f);
    EXPECT_FALSE(m_system->IxtalPump().PumpOn());
    EXPECT_EQ(Count(tolk::sim::ReadCallRecord(HomePath("generic-pump-calls.txt")), "Stop(0)"), 1u);
}

// A method's 1.15 min and 1.15 mL/min go out as 115 hundredths (#H0073) and
// 2300 counts (#H08FC) on both Pexin paths: the Lusk driver's (address 5)
// and the Pexin server's (the Fennick pump, address 6).
TEST_F(RunWireTest, TwoDecimalTimesAndFlowsReachThePexinWireExactly) {
    const std::string secondChange =
        "<EventRow><Time>2.00</Time><Event>Set Flow B</Event><Parameter1>3.00</Parameter1>"
        "<Parameter2>3.00</Parameter2></EventRow></EventTable>";
    const std::string method =
        EditedMethod({{"<RunTime>0.20</RunTime>", "<RunTime>1.15</RunTime>"},
                      {"<Flow>1.00</Flow>", "<Flow>1.15</Flow>"},  // the Fennick pump's
                      {"<FlowB>1.50</FlowB>", "<FlowB>1.15</FlowB>"},
                      {"<Time>0.10</Time>", "<Time>1.15</Time>"},  // the Pexin flow change
                      {"</EventTable>", secondChange}});
    ASSERT_FALSE(method.empty());
    int code = -1;
    const Lines lines = RunHost({"Identify:Vordel_1", "await:IDLE", "SetupMethod:" + method,
                                 "EnableRun:0,1.15", "GetErrorInfo"},
                                "GetErrorInfo:", &code);
    SCOPED_TRACE(Transcript(lines));
    EXPECT_EQ(Count(lines, "GetErrorInfo: 0x00000000 0 entries"), 1u);
    const auto& pexin = Device<sim::PexinModel>(kPexin);
    EXPECT_TRUE(Took(pexin, 11, "PF,#H08FC")) << "pump B's 1.15 mL/min";
    EXPECT_EQ(RunEnables(pexin), (Strings{"Z,#H0073", "LT,1"}));
    // Each pump's segments: a hold, the first change's from 0, the second
    // change's from 1.15 min.
    for (int pump = 0; pump < sim::PexinModel::kPumps; ++pump) {
        const auto segments = pexin.Segments(pump);
        ASSERT_EQ(segments.size(), 3u) << pump;
        EXPECT_EQ(segments[2].startTime, 115) << pump;
    }
    const auto& fennick = Device<sim::PexinModel>(kFennick);
    EXPECT_TRUE(Took(fennick, 10, "PF,#H08FC")) << "pump A's 1.15 mL/min";
    EXPECT_EQ(RunEnables(fennick), (Strings{"Z,#H0073", "LT,1"}));
}

}  // namespace
}  // namespace tolk::testing
