// The host stand-in as a program: its arguments, a whole run against a fake
// instrument server registered as the local server, and a scripting member
// called by name. The host program polls on periods of its own, so the
// tests run on the real clock; every read of its output is bounded.
#include <signal.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "BuildTreePaths.h"
#include "Platform/com/ClassRegistration.h"
#include "Platform/paths/Paths.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/TolkTest.h"
#include "Simulators/genericpump/CallRecord.h"

namespace {

constexpr CLSID CLSID_HostTestServer = {
    0x6E1B7C40, 0x2D95, 0x4A7E, {0x8B, 0x31, 0x5C, 0x02, 0x9F, 0x64, 0xA1, 0x3D}};
constexpr CLSID CLSID_ScriptTestServer = {
    0x5D0C2E71, 0x8A43, 0x4F6B, {0x9C, 0x1E, 0x27, 0x60, 0xB4, 0x3A, 0xD5, 0x18}};

struct HostResult {
    int code;
    std::vector<std::string> lines;

    bool Has(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

// A host that has not said its next line by then hangs.
constexpr auto kHangBound = std::chrono::seconds(60);

class HostProgramTest : public tolk::testing::TolkTest {
protected:
    HostProgramTest() : TolkTest(tolk::testing::TestClock::Real) {}

    void SetUp() override {
        TolkTest::SetUp();
        // The fake instrument server stands in for the local server.
        tolk::ClassRegistration registration;
        registration.clsid = CLSID_HostTestServer;
        registration.progId = "Halvor.Zolan.1";
        registration.localServer = TOLK_FAKE_GENERIC_PUMP_PROGRAM;
        ASSERT_EQ(tolk::RegisterClassServer(registration), S_OK);
        setenv("TOLK_FAKE_PUMP_CLSID", tolk::GuidToString(CLSID_HostTestServer).c_str(), 1);
        setenv("TOLK_FAKE_PUMP_RECORD", HomePath("calls.txt").c_str(), 1);
        WriteFile(HomePath("method.xml"), "<Method/>");
    }

    void UseScript(const std::string& text) {
        WriteFile(HomePath("pump.script"), text);
        setenv("TOLK_FAKE_PUMP_SCRIPT", HomePath("pump.script").c_str(), 1);
    }

    // The program's next line into `line`; false at the end of its output,
    // or when it hangs (it is killed then, and its exit code tells).
    static bool NextLine(tolk::testing::ChildProcess& host, std::string& line) {
        return host.ReadLine(line, std::chrono::steady_clock::now() + kHangBound);
    }

    // The program's exit code and output.
    HostResult RunHost(const std::vector<std::string>& args) {
        tolk::testing::ChildProcess host(TOLK_HOST_PROGRAM, args);
        HostResult result{0, {}};
        for (std::string line; NextLine(host, line) && !line.empty();) result.lines.push_back(line);
        result.code = host.Wait();
        return result;
    }

    // The operations the fake server was called with, in order, each run of
    // repeats shown once.
    std::vector<std::string> Operations() {
        std::vector<std::string> names;
        for (const auto& line : tolk::sim::ReadCallRecord(HomePath("calls.txt"))) {
            std::string name = line.substr(0, line.find('('));
            if (names.empty() || names.back() != name) names.push_back(name);
        }
        return names;
    }
};

TEST_F(HostProgramTest, ArgumentsAndTheirExitCodes) {
    UseScript("");
    const struct {
        std::vector<std::string> args;
        int code;
    } cases[] = {
        {{"--help"}, 0},
        {{}, 2},
        {{"Bogus"}, 2},
        {{"Identify"}, 2},       // a name is needed
        {{"GetStatus:1"}, 2},    // takes nothing
        {{"EnableRun:2,1"}, 2},  // the wire flag is 0 or 1
        {{"--progid"}, 2},
        {{"--progid", "No.Such.1", "GetStatus"}, 1},
        {{"SetupMethod:" + HomePath("missing.xml")}, 1},
        {{"SetupMethod:" + HomePath("")}, 1},     // a folder
        {{"SetupMethod:/dev/zero"}, 1},           // endless, and no regular file
        {{"identify:Vordel_1", "GetStatus"}, 0},  // names compare without case
        {{"Identify:Vordel_2"}, 2},               // the local server acts on Vordel_1 only
        {{"sleep:1e30"}, 2},                      // beyond what the clock can count
        {{"sleep:nan"}, 2},
        {{"EnableRun:0,inf"}, 2},
        {{"await"}, 2},          // a state is needed
        {{"await:SOON"}, 2},     // not a state
        {{"await:IDLE,-1"}, 2},  // no wait before the now
        {{"await:IDLE,1,2"}, 2},
        // Arguments are checked before the server is reached.
        {{"--progid", "No.Such.1", "sleep:abc"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.front());
        const HostResult result = RunHost(c.args);
        EXPECT_EQ(result.code, c.code);
        if (c.args == std::vector<std::string>{"--help"}) {
            ASSERT_FALSE(result.lines.empty());
            EXPECT_EQ(result.lines[0].rfind("Usage: tolk-host", 0), 0u);
        }
    }
}

TEST_F(HostProgramTest, RunDrivesTheServerThroughARunAndPrintsEachAnswer) {
    // The first answer is the check after SetupMethod that the method was
    // taken; the others those of the run.
    const std::string states =
        "state IDLE\nstate READYTOTRIGGER\nstate RUNNING\nstate RUNNING\nstate RUNNING\nstate "
        "RUNNING\n"
        "state IDLE\nstatus-detail <Detail/>\nprinted Printed method\n";
    const struct {
        const char* name;
        std::string errors;
        int code;
    } cases[] = {
        {"clean run", "", 0},
        {"run with an error entry", "error 3 17 Pump stalled\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(HomePath("calls.txt").c_str());
        UseScript(states + c.errors);
        const HostResult result = RunHost({"run:" + HomePath("method.xml") + ",0.05"});
        EXPECT_EQ(result.code, c.code);
        EXPECT_EQ(Operations(), (std::vector<std::string>{
                                    "Identify", "SetupMethod", "GetStatus", "EnableRun",
                                    "GetStatus", "TriggerMethod", "GetStatus", "GetStatusDetail",
                                    "GetStatus", "GetStatusDetail", "GetStatus", "GetStatusDetail",
                                    "Stop", "GetErrorInfo", "PrintMethod"}));
        const auto calls = tolk::sim::ReadCallRecord(HomePath("calls.txt"));
        ASSERT_GE(calls.size(), 4u);
        EXPECT_EQ(calls[0], "Identify(\"Vordel_1\", 0)");
        EXPECT_EQ(calls[1], "SetupMethod(\"<Method/>\", true, false, 0)");
        EXPECT_EQ(calls[3], "EnableRun(false, 0.05)");
        EXPECT_TRUE(result.Has("GetStatus: 0x00000000 READYTOTRIGGER errors no"));
        EXPECT_TRUE(result.Has("GetStatus: 0x00000000 RUNNING errors no"));
        EXPECT_TRUE(result.Has("GetStatus: 0x00000000 IDLE errors no"));
        EXPECT_TRUE(result.Has("<Detail/>"));
        EXPECT_TRUE(result.Has("Printed method"));
        EXPECT_EQ(result.Has("  Error (code 17): Pump stalled"), !c.errors.empty());
    }
}

// A method larger than a call between programs carries fails its
// SetupMethod alone, before anything is sent: the session goes on.
TEST_F(HostProgramTest, AMethodPastTheWiresBoundFailsItsCallAlone) {
    UseScript("state IDLE\n");
    WriteFile(HomePath("large.xml"), "<Method>" + std::string(1100 * 1000, 'x') + "</Method>");
    tolk::testing::ChildProcess host(
        TOLK_HOST_PROGRAM,
        {"Identify:Vordel_1", "SetupMethod:" + HomePath("large.xml"), "GetStatus"},
        tolk::testing::ChildOutput::WithErrors);
    std::vector<std::string> lines;
    for (std::string line; NextLine(host, line);) lines.push_back(line);
    SCOPED_TRACE(::testing::PrintToString(lines));
    EXPECT_EQ(host.Wait(), 1);
    const auto has = [&](const std::string& part) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(part) != std::string::npos;
        });
    };
    EXPECT_TRUE(has("SetupMethod: 0x80010010"));
    EXPECT_TRUE(has("RPC_E_INVALID_PARAMETER: a value is too large"));
    EXPECT_TRUE(has("GetStatus: 0x00000000 IDLE errors no"));
    EXPECT_EQ(Operations(), (std::vector<std::string>{"Identify", "GetStatus"}));
}

// "await" asks for the status until it is the state asked for, and fails
// when it is not by the bound.
TEST_F(HostProgramTest, AwaitAsksForTheStatusUntilItIsTheStateOrFails) {
    UseScript("state INITIALIZING\nstate INITIALIZING\nstate IDLE\n");
    const HostResult result = RunHost({"Identify:Vordel_1", "await:idle,10", "await:RUNNING,2"});
    EXPECT_EQ(result.code, 1) << "RUNNING never came";
    EXPECT_EQ(result.lines, (std::vector<std::string>{"Identify: 0x00000000",
                                                      "await: 0x00000000 IDLE errors no"}));
    const auto calls = tolk::sim::ReadCallRecord(HomePath("calls.txt"));
    const auto statusCalls = std::count_if(calls.begin(), calls.end(), [](const std::string& call) {
        return call.rfind("GetStatus(", 0) == 0;
    });
    // Three until IDLE, then one every 0.2 s of the 2 s bound: never more
    // often, and on a busy machine fewer.
    EXPECT_GE(statusCalls, 3 + 1);
    EXPECT_LE(statusCalls, 3 + 11);
}

TEST_F(HostProgramTest, RetrieveMethodPrintsTheMethodOrSaysThereIsNone) {
    UseScript("method <Method>kept</Method>\n");
    const HostResult given = RunHost({"Identify:Vordel_1", "RetrieveMethod"});
    EXPECT_EQ(given.code, 0);
    EXPECT_TRUE(given.Has("RetrieveMethod: 0x00000000")) << given.lines.size();
    EXPECT_TRUE(given.Has("<Method>kept</Method>"));
    UseScript("");
    const HostResult none = RunHost({"Identify:Vordel_1", "RetrieveMethod"});
    EXPECT_EQ(none.code, 0);
    EXPECT_TRUE(none.Has("RetrieveMethod: 0x00000000 no method"));
}

// A damaged registry is said on the error output with its file, line and
// reason; a failing HRESULT with its name and meaning.
TEST_F(HostProgramTest, ADamagedRegistryAndAFailureAreExplainedOnTheErrorOutput) {
    WriteFile(tolk::RegistryFilePath(),
              "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software\n");
    tolk::testing::ChildProcess host(TOLK_HOST_PROGRAM, {"GetStatus"},
                                     tolk::testing::ChildOutput::WithErrors);
    std::vector<std::string> lines;
    for (std::string line; host.ReadLine(line);) lines.push_back(line);
    EXPECT_EQ(host.Wait(), 1);
    const auto said = [&](const std::string& part) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(part) != std::string::npos;
        });
    };
    EXPECT_TRUE(said("The registry file " + tolk::RegistryFilePath() + " is damaged (line 3: "));
    EXPECT_TRUE(
        said("tolk-host: cannot create Halvor.Zolan.1: 0x800401F3 CO_E_CLASSSTRING: the "
             "class is not registered; run scripts/install.sh"));
}

// Ctrl-C, SIGTERM or SIGHUP during a run stops the run before the program
// ends with 128 and the signal's number.
TEST_F(HostProgramTest, ASignalDuringARunStopsTheRunFirst) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        ::unlink(HomePath("calls.txt").c_str());
        UseScript("state IDLE\nstate READYTOTRIGGER\nstate RUNNING\n");
        tolk::testing::ChildProcess host(TOLK_HOST_PROGRAM,
                                         {"run:" + HomePath("method.xml") + ",1000"});
        std::vector<std::string> lines;
        bool interrupted = false;
        for (std::string line; NextLine(host, line);) {
            if (line == "GetStatus: 0x00000000 RUNNING errors no" && !interrupted) {
                host.Kill(signal);
                interrupted = true;
            }
            lines.push_back(line);
        }
        EXPECT_EQ(host.Wait(), 128 + signal);
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Stop: 0x00000000"), lines.end());
        const auto operations = Operations();
        ASSERT_GE(operations.size(), 2u);
        EXPECT_EQ(operations[operations.size() - 2], "Stop");
        EXPECT_EQ(operations.back(), "GetErrorInfo");
    }
}

// A run that leaves RUNNING long before its run time (another session's
// Stop, say) is no success: the host says how long it ran of the run time
// EnableRun took, the one given or, without one, the method's own.
TEST_F(HostProgramTest, ARunThatEndsEarlyFails) {
    const struct {
        const char* name;
        std::string method;
        std::string minutes;  // the run command's argument, if any
        std::string enableRun;
        const char* runTime;  // as the early end says it; none: nothing to judge by
    } cases[] = {
        {"minutes given", "<ZolanMethod><RunTime>0.50</RunTime></ZolanMethod>", ",1",
         "EnableRun(false, 1)", "60.0"},
        {"the method's own", "<ZolanMethod><RunTime>2.50</RunTime></ZolanMethod>", "",
         "EnableRun(false, 0)", "150.0"},
        {"0 minutes: the method's own", "<ZolanMethod><RunTime>0.75</RunTime></ZolanMethod>", ",0",
         "EnableRun(false, 0)", "45.0"},
        {"a method without a run time", "<Method/>", "", "EnableRun(false, 0)", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(HomePath("calls.txt").c_str());
        UseScript("state IDLE\nstate READYTOTRIGGER\nstate RUNNING\nstate IDLE\n");
        WriteFile(HomePath("method.xml"), c.method);
        tolk::testing::ChildProcess host(TOLK_HOST_PROGRAM,
                                         {"run:" + HomePath("method.xml") + c.minutes},
                                         tolk::testing::ChildOutput::WithErrors);
        std::vector<std::string> lines;
        for (std::string line; NextLine(host, line);) lines.push_back(line);
        SCOPED_TRACE(::testing::PrintToString(lines));
        EXPECT_EQ(host.Wait(), c.runTime ? 1 : 0);
        const std::string said = "tolk-host: the run ended early: it ran ";
        const auto early = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.rfind(said, 0) == 0;
        });
        ASSERT_EQ(early != lines.end(), c.runTime != nullptr);
        if (c.runTime) {
            EXPECT_NE(early->find(std::string(" s of its ") + c.runTime + " s"), std::string::npos);
        }
        const auto calls = tolk::sim::ReadCallRecord(HomePath("calls.txt"));
        EXPECT_NE(std::find(calls.begin(), calls.end(), c.enableRun), calls.end());
    }
}

// The script program of the common library's tests answers the scripting
// interface only: its members are reached by name, the instrument
// operations answer E_NOINTERFACE.
TEST_F(HostProgramTest, ScriptMembersAreCalledByName) {
    tolk::ClassRegistration registration;
    registration.clsid = CLSID_ScriptTestServer;
    registration.progId = "Test.VordelScript.1";
    registration.localServer = TOLK_VORDEL_TEST_SERVER_PROGRAM;
    ASSERT_EQ(tolk::RegisterClassServer(registration), S_OK);
    const HostResult result =
        RunHost({"--progid", "Test.VordelScript.1", "script:identify,Vordel_2,3",
                 "script:statusDetail", "script:getInactivitySeconds", "GetStatus"});
    ::kill(std::stoi(ReadFile(HomePath("vordel-test-server.pid"))), SIGKILL);
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.lines, (std::vector<std::string>{
                                "script identify: 0x00000000",
                                "script statusDetail: 0x00000000",
                                "Vordel_2 3",
                                "script getInactivitySeconds: 0x00000000",
                                "42",
                                "GetStatus: 0x80004002",
                            }));
}

}  // namespace
