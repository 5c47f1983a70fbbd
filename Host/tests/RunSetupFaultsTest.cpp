// A run under set-up faults, end to end: a method that a module cannot take
// or that breaks the shipped schema ends the host's run at once with the
// reason among the error entries and exit code 1; another session's
// Identify during a run leaves the run alone.
#include <chrono>
#include <string>

#include "BuildTreePaths.h"
#include "Host/tests/EndToEndFixture.h"
#include "Simulators/genericpump/CallRecord.h"
#include "Simulators/gpibbus/models/CorrinModel.h"
#include "Simulators/gpibbus/models/TamberModel.h"

namespace tolk::testing {
namespace {

// `text` with its first `<element>` holding `value`.
std::string WithValue(std::string text, const std::string& element, const std::string& value) {
    const std::string open = "<" + element + ">";
    const size_t start = text.find(open) + open.size();
    return text.replace(start, text.find("</" + element + ">", start) - start, value);
}

class RunSetupFaultsTest : public EndToEndTest {};

// A method that did not reach its modules: the system refuses it, the host
// sees FAILED with errors after SetupMethod, takes the two entries and ends
// with 1 before EnableRun.
struct SetupFault {
    const char* name;
    // Makes the main job's method what the case sends; null: as it is.
    std::string (*edit)(std::string method);
    bool corrinOffTheBus;
    const char* entry;  // the start of the first error entry
    bool nothingSent;   // no module got any of the method
};

const SetupFault kSetupFaults[] = {
    {"ModuleOffTheBus", nullptr, true,
     "Corrin did not take its method: no instrument answers at its bus address", false},
    {"ValueAboveTheSchemasLimit",
     [](std::string text) { return WithValue(text, "HighPressureLimit", "999999"); }, false,
     "Invalid method (line 11): Element 'HighPressureLimit': ", true},
    {"FlowThatIsNoNumber", [](std::string text) { return WithValue(text, "Flow", "ten"); }, false,
     "Invalid method (line 23): Element 'Flow': ", true},
    {"TamberRowAbove100Percent",
     [](std::string text) {
         return WithValue(WithValue(text, "CompositionC", "60"), "CompositionD", "50");
     },
     false,
     "Invalid method: Element 'GradientRow' (Tamber-3, row 1): the compositions add up to "
     "110.0 %",
     true},
};

class MethodNotTakenTest : public EndToEndTest, public ::testing::WithParamInterface<SetupFault> {};

TEST_P(MethodNotTakenTest, EndsTheRunWithItsReason) {
    const SetupFault& fault = GetParam();
    std::string method = DataFile("method.xml");
    if (fault.edit) {
        method = HomePath("method.xml");
        WriteFile(method, fault.edit(ReadFile(DataFile("method.xml"))));
    }
    if (fault.corrinOffTheBus) m_system->Bus().Detach(kCorrin);
    int code = -1;
    const Lines lines = RunHost(MainJobCommands(method), "GetErrorInfo:", &code);
    SCOPED_TRACE(Transcript(lines));
    EXPECT_EQ(code, 1);
    EXPECT_EQ(Count(lines, "SetupMethod: 0x00000000"), 1u);
    EXPECT_EQ(Count(lines, "GetStatus: 0x00000000 FAILED errors yes"), 1u);
    EXPECT_EQ(Count(lines, "GetErrorInfo: 0x00000000 2 entries"), 1u);
    EXPECT_EQ(CountContaining(lines, std::string("  Error: ") + fault.entry), 1u);
    EXPECT_EQ(Count(lines, "  Error: Failed to setup method."), 1u);
    EXPECT_EQ(CountContaining(lines, "EnableRun:"), 0u) << "the run ends at the refusal";
    EXPECT_EQ(CountContaining(lines, "TriggerMethod:"), 0u);
    EXPECT_EQ(Device<sim::TamberModel>(kTamber).Triggers(), 0);
    if (!fault.nothingSent) return;
    EXPECT_FALSE(m_system->IxtalPump().MethodLoaded());
    EXPECT_TRUE(Device<sim::TamberModel>(kTamber).GradientRows().empty());
    EXPECT_DOUBLE_EQ(Device<sim::CorrinModel>(kCorrin).SetPoint(), 0.0);
    for (const std::string& call : sim::ReadCallRecord(HomePath("generic-pump-calls.txt")))
        EXPECT_NE(call.rfind("SetupMethod(", 0), 0u) << call;
}

INSTANTIATE_TEST_SUITE_P(SetupFaults, MethodNotTakenTest, ::testing::ValuesIn(kSetupFaults),
                         [](const auto& param) { return std::string(param.param.name); });

// A second host session identifies the system while the first one's run
// goes on: it is answered RUNNING, and the first run ends as a success.
TEST_F(RunSetupFaultsTest, ASecondSessionsIdentifyLeavesTheRunAlone) {
    ChildProcess first(TOLK_HOST_PROGRAM, MainJobCommands());
    const auto until = std::chrono::steady_clock::now() + kHostPatience;
    const std::string running = "GetStatus: 0x00000000 RUNNING errors no";
    Lines lines;
    for (std::string line;
         (lines.empty() || lines.back() != running) && first.ReadLine(line, until);)
        lines.push_back(line);
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.back(), running) << ::testing::PrintToString(lines);

    // The second session while the first one's run goes on.
    ChildProcess second(TOLK_HOST_PROGRAM, {"Identify:Vordel_1", "GetStatus"});
    Lines secondLines;
    for (std::string line; second.ReadLine(line, until);) secondLines.push_back(line);
    EXPECT_EQ(second.Wait(), 0);
    EXPECT_EQ(secondLines, (Lines{"Identify: 0x00000000", running}));

    for (std::string line; first.ReadLine(line, until);) lines.push_back(line);
    SCOPED_TRACE(Transcript(lines));
    EXPECT_EQ(first.Wait(), 0);
    EXPECT_GE(Count(lines, running), 5u) << "the run went on";
    EXPECT_EQ(Count(lines, "GetErrorInfo: 0x00000000 0 entries"), 1u);
}

// A call before Identify says what is missing.
TEST_F(RunSetupFaultsTest, ACallBeforeIdentifySaysNoSystemIsIdentified) {
    ChildProcess host(TOLK_HOST_PROGRAM, {"GetStatus"}, ChildOutput::WithErrors);
    const auto until = std::chrono::steady_clock::now() + kHostPatience;
    Lines lines;
    for (std::string line; host.ReadLine(line, until);) lines.push_back(line);
    EXPECT_EQ(host.Wait(), 1);
    EXPECT_EQ(Count(lines,
                    "tolk-host: GetStatus failed: 0x80004005 E_FAIL: no system is "
                    "identified; call Identify first"),
              1u)
        << Transcript(lines);
}

}  // namespace
}  // namespace tolk::testing
