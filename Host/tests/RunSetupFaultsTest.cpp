// A run under set-up faults, end to end: a method that a module cannot take
// (off the bus, an Ixtal pump unreachable), that breaks the shipped schema
// in any version, or whose file cannot be read ends the host's run before
// anything is armed, with the reason and exit code 1; an Ixtal pump back on
// its port after a failed poll takes its method; another session's
// Identify during a run leaves the run alone.
#include <chrono>
#include <string>

#include "BuildTreePaths.h"
#include "Host/tests/EndToEndFixture.h"
#include "Host/testsupport/MainJobSystem.h"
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

// `text` with `from`'s first occurrence after `after` replaced by `to`.
std::string ReplacedAfter(std::string text, const std::string& after, const std::string& from,
                          const std::string& to) {
    const size_t at = text.find(from, text.find(after));
    return text.replace(at, from.size(), to);
}

// `text` with the first `<element>` after `after` holding `value`.
std::string WithValueAfter(std::string text, const std::string& after, const std::string& element,
                           const std::string& value) {
    const std::string open = "<" + element + ">";
    const size_t start = text.find(open, text.find(after)) + open.size();
    return text.replace(start, text.find("</" + element + ">", start) - start, value);
}

// `text` as a method of `version` with an element the schema does not know
// at the start of `section`.
std::string OlderWithUnknown(std::string text, const char* version, const std::string& section) {
    text = ReplacedAfter(text, "<ZolanMethod", "version=\"3\"",
                         std::string("version=\"") + version + "\"");
    return ReplacedAfter(text, section, section, section + "<Unknown/>");
}

// `text` with the Ixtal pump's first gradient row written `rows` times (its
// second row follows them).
std::string WithIxtalRows(std::string text, int rows) {
    const size_t start = text.find("<GradientRow>", text.find("<Vordel1>"));
    const size_t end = text.find("</GradientRow>", start) + std::string("</GradientRow>").size();
    const std::string row = text.substr(start, end - start);
    std::string all;
    for (int i = 0; i < rows; ++i) all += row;
    return text.replace(start, end - start, all);
}

// What the simulated instruments took of a method download so far: Ixtal
// method loads, Tamber gradient rows ("PM,P"), Corrin set points ("PA,X"),
// the generic pump's SetupMethod calls; and the Tamber pump's triggers.
struct Downloads {
    int ixtalLoads = 0;
    size_t tamberRows = 0;
    size_t corrinSetPoints = 0;
    size_t genericSetups = 0;
    int tamberTriggers = 0;
};

// A run whose method did not reach its modules: after a setup of the main
// job's method that the traces record, the fault comes; the run's setup
// is refused (or its file is not read), the host sees FAILED with the
// reason among the error entries and ends with 1 before EnableRun; nothing
// is armed or triggered.
struct SetupFault {
    const char* name;
    // Makes the main job's method what the run sends; null: as it is.
    std::string (*edit)(std::string method);
    // What goes wrong after the first setup (or before it, with
    // `beforeIdentify`); null: nothing.
    void (*fault)(mainjob::MainJobSystem& system);
    bool beforeIdentify;
    // The error entry (its start, then a part of it); null: the file is
    // not read and the system is not asked.
    const char* entry;
    const char* entryPart;
    bool nothingSent;  // no module got any of the run's method
};

const SetupFault kSetupFaults[] = {
    {"ModuleOffTheBus", nullptr,
     [](mainjob::MainJobSystem& system) { system.Bus().Detach(kCorrin); }, true,
     "Corrin at bus address 8 did not take its method: no instrument answers", "", false},
    {"IxtalUnreachableFromTheStart", nullptr,
     [](mainjob::MainJobSystem& system) { system.IxtalInstrument().Stop(); }, true,
     "Ixtal-1 at 127.0.0.1:", " did not take its method: no instrument answers", false},
    {"IxtalStoppedAfterIdentify", nullptr,
     [](mainjob::MainJobSystem& system) { system.IxtalInstrument().Stop(); }, false,
     "Ixtal-1 at 127.0.0.1:", " did not take its method: no instrument answers", false},
    {"ValueAboveTheSchemasLimit",
     [](std::string text) { return WithValue(text, "HighPressureLimit", "999999"); }, nullptr,
     false, "Invalid method (line 11): Element 'HighPressureLimit': ", "", true},
    {"FlowThatIsNoNumber", [](std::string text) { return WithValue(text, "Flow", "ten"); }, nullptr,
     false, "Invalid method (line 23): Element 'Flow': ", "", true},
    {"TamberRowAbove100Percent",
     [](std::string text) {
         return WithValue(WithValue(text, "CompositionC", "60"), "CompositionD", "50");
     },
     nullptr, false, "Invalid method (line 83): ",
     "Element 'GradientRow' (Tamber-3, row 1): the compositions add up to 110.0 %", true},
    {"Version1UnknownElementAndCompositionOutOfRange",
     [](std::string text) {
         return WithValueAfter(OlderWithUnknown(text, "1", "<Tamber-3>"), "<Tamber-3>",
                               "CompositionB", "-3500");
     },
     nullptr, false, "Invalid method (line ", "Element 'CompositionB': ", true},
    {"Version2UnknownElementAndSetPointOutOfRange",
     [](std::string text) {
         return WithValueAfter(OlderWithUnknown(text, "2", "<Corrin>"), "<Corrin>", "Temperature",
                               "4000.0");
     },
     nullptr, false, "Invalid method (line ", "Element 'Temperature': ", true},
    {"OlderMethodWithMoreIxtalRowsThanTheTableHolds",
     [](std::string text) { return WithIxtalRows(OlderWithUnknown(text, "2", "<Vordel1>"), 30); },
     nullptr, false, "Invalid method (line ",
     "Element 'GradientRow' (Vordel1): 31 rows, more than the 25 that its table holds", true},
    {"MissingFile", nullptr, nullptr, false, nullptr, "", true},
};

class MethodNotTakenTest : public EndToEndTest, public ::testing::WithParamInterface<SetupFault> {
protected:
    Downloads Taken() {
        Downloads taken;
        taken.ixtalLoads = m_system->IxtalPump().MethodLoads();
        for (const auto& message : m_system->BusDevice(kTamber).Received())
            if (message.bytes.rfind("PM,P", 0) == 0) ++taken.tamberRows;
        for (const auto& message : m_system->BusDevice(kCorrin).Received())
            if (message.bytes.rfind("PA,X", 0) == 0) ++taken.corrinSetPoints;
        for (const std::string& call : sim::ReadCallRecord(HomePath("generic-pump-calls.txt")))
            if (call.rfind("SetupMethod(", 0) == 0) ++taken.genericSetups;
        taken.tamberTriggers = Device<sim::TamberModel>(kTamber).Triggers();
        return taken;
    }
};

TEST_P(MethodNotTakenTest, EndsTheRunWithItsReason) {
    const SetupFault& fault = GetParam();
    std::string method = DataFile("method.xml");
    if (fault.edit) {
        method = HomePath("method.xml");
        WriteFile(method, fault.edit(ReadFile(DataFile("method.xml"))));
    }
    if (!fault.entry) method = HomePath("no-such-method.xml");
    if (fault.fault && fault.beforeIdentify) fault.fault(*m_system);

    Downloads normal;
    bool faulted = false;
    int code = -1;
    const Lines lines = RunHost(
        {"Identify:Vordel_1", "SetupMethod:" + DataFile("method.xml"), "run:" + method + ",0.2"},
        fault.entry ? "GetErrorInfo:" : "SetupMethod:", &code, [&](const std::string& line) {
            if (faulted || line.rfind("SetupMethod: ", 0) != 0) return;
            faulted = true;
            normal = Taken();
            if (fault.fault && !fault.beforeIdentify) fault.fault(*m_system);
        });
    SCOPED_TRACE(Transcript(lines));
    EXPECT_EQ(code, 1);
    // The first setup's exchanges are on the traces (of the modules that a
    // fault before it leaves).
    EXPECT_GT(normal.tamberRows, 0u);
    EXPECT_GT(normal.genericSetups, 0u);
    if (!fault.beforeIdentify) {
        EXPECT_GT(normal.ixtalLoads, 0);
        EXPECT_GT(normal.corrinSetPoints, 0u);
    }

    EXPECT_EQ(CountContaining(lines, "EnableRun:"), 0u) << "the run ends before it is armed";
    EXPECT_EQ(CountContaining(lines, "TriggerMethod:"), 0u);
    const Downloads after = Taken();
    EXPECT_EQ(after.tamberTriggers, 0);
    if (fault.nothingSent) {
        EXPECT_EQ(after.ixtalLoads, normal.ixtalLoads);
        EXPECT_EQ(after.tamberRows, normal.tamberRows);
        EXPECT_EQ(after.corrinSetPoints, normal.corrinSetPoints);
        EXPECT_EQ(after.genericSetups, normal.genericSetups);
    }
    if (!fault.entry) {
        EXPECT_EQ(Count(lines, "SetupMethod: 0x00000000"), 1u) << "the run's file is not sent";
        EXPECT_EQ(CountContaining(lines, "GetStatus:"), 0u);
        return;
    }
    EXPECT_EQ(Count(lines, "GetStatus: 0x00000000 FAILED errors yes"), 1u);
    bool named = false;
    for (const std::string& line : lines) {
        const size_t at = line.find(": " + std::string(fault.entry));
        if (line.rfind("  Error", 0) == 0 && at != std::string::npos &&
            line.find(fault.entryPart, at) != std::string::npos)
            named = true;
    }
    EXPECT_TRUE(named) << fault.entry << "..." << fault.entryPart;
    EXPECT_GE(CountContaining(lines, ": Failed to setup method."), 1u);
}

INSTANTIATE_TEST_SUITE_P(SetupFaults, MethodNotTakenTest, ::testing::ValuesIn(kSetupFaults),
                         [](const auto& param) { return std::string(param.param.name); });

// An Ixtal pump that missed a poll is offline; back on its port, the next
// setup connects to it again and hands it its method, and the run goes on.
TEST_F(RunSetupFaultsTest, AnIxtalPumpBackAfterAFailedPollTakesItsMethod) {
    m_system->IxtalInstrument().Stop();
    int code = -1;
    // The first status answer waits for the first poll, which the pump
    // missed.
    bool restarted = false;
    const Lines lines =
        RunHost({"Identify:Vordel_1", "GetStatus", "SetupMethod:" + DataFile("method.xml"),
                 "GetStatus", "GetErrorInfo"},
                "GetErrorInfo:", &code, [&](const std::string& line) {
                    if (restarted || line.rfind("GetStatus: ", 0) != 0) return;
                    EXPECT_EQ(m_system->IxtalPump().MethodLoads(), 0);
                    m_system->IxtalInstrument().Restart();
                    restarted = true;
                });
    SCOPED_TRACE(Transcript(lines));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(m_system->IxtalPump().MethodLoads(), 1) << "the download is on the pump's trace";
    EXPECT_EQ(Count(lines, "GetStatus: 0x00000000 FAILED errors yes"), 0u);
    EXPECT_EQ(Count(lines, "GetErrorInfo: 0x00000000 0 entries"), 1u);
}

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
