// The main job end to end: the install step on the build's programs, the
// main job's system (scripts/mainjob) on instruments simulated in this
// process, and the host stand-in driving the local server program through
// a whole run. The host, the local server and the generic pump's server are
// real processes on the real clock (see the fixture).
#include "BuildTreePaths.h"
#include "Host/tests/EndToEndFixture.h"
#include "Simulators/genericpump/CallRecord.h"
#include "Simulators/gpibbus/models/CorrinModel.h"
#include "Simulators/gpibbus/models/PexinModel.h"
#include "Simulators/gpibbus/models/TamberModel.h"

namespace tolk::testing {
namespace {

TEST_F(EndToEndTest, TheRunReachesEveryModuleAndTheHostSeesItsStates) {
    int code = -1;
    const Lines lines = RunHost(MainJobCommands(), "PrintMethod:", &code);
    SCOPED_TRACE(Transcript(lines));
    // Every call of the run answered success, and no error entry came.
    const auto printed = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("PrintMethod:", 0) == 0;
    });
    ASSERT_NE(printed, lines.end());
    for (auto line = lines.begin(); line != printed; ++line) {
        if (line->find(": 0x") != std::string::npos) {
            EXPECT_NE(line->find(": 0x00000000"), std::string::npos) << *line;
        }
    }
    EXPECT_EQ(Count(lines, "GetErrorInfo: 0x00000000 0 entries"), 1u);

    // READYTOTRIGGER once after EnableRun, RUNNING during the run, then the
    // run time passes and the state leaves RUNNING.
    EXPECT_EQ(Count(lines, "GetStatus: 0x00000000 READYTOTRIGGER errors no"), 1u);
    EXPECT_GE(Count(lines, "GetStatus: 0x00000000 RUNNING errors no"), 5u);
    const auto last = std::find_if(lines.rbegin(), lines.rend(), [](const std::string& line) {
        return line.rfind("GetStatus: ", 0) == 0;
    });
    ASSERT_NE(last, lines.rend());
    EXPECT_EQ(last->find("RUNNING"), std::string::npos) << *last;
    EXPECT_GE(CountContaining(lines, "<State>Running</State>"), 1u);
    EXPECT_GE(LongestRunTime(lines), 0.15) << "the 0.2-min run ended before its time";

    // Each model has its part of the method.
    EXPECT_TRUE(m_system->IxtalPump().MethodLoaded());
    EXPECT_EQ(m_system->IxtalPump().Method().m_gradient.Count(), 2);
    EXPECT_EQ(Device<tolk::sim::TamberModel>(kTamber).GradientRows().size(), 2u);
    EXPECT_DOUBLE_EQ(Device<tolk::sim::CorrinModel>(kCorrin).SetPoint(), 40.0);
    const auto pexin = m_system->BusDevice(kPexin).Received();
    EXPECT_TRUE(std::any_of(pexin.begin(), pexin.end(), [](const auto& message) {
        return message.secondary == 11 && message.bytes == "PF,#H0BB8";
    })) << "pump B's initial flow of 1.5 mL/min";
    EXPECT_EQ(Device<tolk::sim::PexinModel>(kFennick).Segments(0).size(), 2u);
    EXPECT_EQ(m_system->RivokOrganizer().Method().m_initialValve[0], 2u);
    EXPECT_EQ(m_system->RivokOrganizer().Status().m_valve[0], 2u);
    const Lines calls = tolk::sim::ReadCallRecord(HomePath("generic-pump-calls.txt"));
    EXPECT_EQ(
        Count(calls,
              R"(SetupMethod("<OrlinMethod><Flow>2.0</Flow></OrlinMethod>", true, false, 0))"),
        1u);
    EXPECT_EQ(m_system->BusDevice(kDetector).Triggers(), 1);

    // The printed method: the generic pump's block (slot 4: header, the
    // slot's configuration name, the fake's text), then the pump-system
    // server's own text; a run without error entries ends the host with 0.
    EXPECT_EQ(Count(lines, "PrintMethod: 0x00000000"), 1u);
    const Lines block{"4 " + std::string(44, '-') + " ", "Generic pump ",
                      "Orlin pump: 2.00 mL/min for the whole run", "Method"};
    for (const std::string& line : block) EXPECT_EQ(Count(lines, line), 1u) << line;
    ASSERT_GE(lines.end() - printed, 1 + static_cast<ptrdiff_t>(block.size()));
    EXPECT_EQ(Lines(printed + 1, printed + 1 + static_cast<ptrdiff_t>(block.size())), block);
    EXPECT_EQ(Count(lines, "Column Organizer: Rivok"), 1u) << "the organizer's part";
    EXPECT_EQ(code, 0);
}

// No alarm logger is installed: the alarm reaches the host once, through
// the error list, and the first poll of the error episode stops the flow
// once. Each GetStatus of the host is a poll: the later ones would repeat
// the alarm or the stop.
TEST_F(EndToEndTest, AnIxtalAlarmReachesTheHostOnceAndStopsFlowOnce) {
    m_system->IxtalPump().PushAlarm(1, "Motor stalled");
    int code = -1;
    const Lines lines = RunHost({"Identify:Vordel_1", "await:FAILED", "GetErrorInfo", "GetStatus",
                                 "GetStatus", "GetErrorInfo", "GetStatus"},
                                "GetStatus:", &code);
    SCOPED_TRACE(Transcript(lines));
    EXPECT_EQ(code, 1) << "error entries were handed out";
    EXPECT_EQ(CountContaining(lines, "Motor stalled (Ixtal-1)"), 1u);
    const auto commands = m_system->IxtalPump().Commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 1006), 1) << "pump off once";
}

TEST_F(EndToEndTest, TheServerEndsWhenTheHostLetsGoOrIsKilled) {
    for (bool kill : {false, true}) {
        SCOPED_TRACE(kill ? "host killed" : "host done");
        // The host holds the server for two seconds after its Identify (or
        // until it is killed), while the test finds the server.
        tolk::testing::ChildProcess host(TOLK_HOST_PROGRAM,
                                         kill ? Lines{"Identify:Vordel_1", "sleep:600"}
                                              : Lines{"Identify:Vordel_1", "sleep:2", "GetStatus"});
        const auto until = std::chrono::steady_clock::now() + kHostPatience;
        std::string identified;
        ASSERT_TRUE(host.ReadLine(identified, until));
        const std::vector<pid_t> servers = tolk::mainjob::LocalServerPrograms(TOLK_BIN_FOLDER);
        ASSERT_EQ(servers.size(), 1u);
        if (kill) host.Kill();
        for (std::string line; host.ReadLine(line, until);) {
        }
        EXPECT_EQ(host.Wait(), kill ? 128 + SIGKILL : 0);
        AwaitEnd(servers[0]);
    }
}

}  // namespace
}  // namespace tolk::testing
