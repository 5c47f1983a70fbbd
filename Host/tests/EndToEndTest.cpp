// The main job end to end: the install step on the build's programs, the
// main job's system (scripts/mainjob) on instruments simulated in this
// process, and the host stand-in driving the local server program through
// a whole run. The host, the local server and the generic pump's server are
// real processes, each acting on its own periods (the host's polls, the
// server's status thread, the instruments' replies), so the test runs on
// the real clock: it waits for their output and their ends, each wait
// bounded, and never for a fixed time.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "Host/testsupport/MainJobSystem.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/TolkTest.h"
#include "Simulators/genericpump/CallRecord.h"
#include "Simulators/gpibbus/models/CorrinModel.h"
#include "Simulators/gpibbus/models/PexinModel.h"
#include "Simulators/gpibbus/models/TamberModel.h"

namespace {

using tolk::mainjob::DataFile;
using tolk::mainjob::MainJobSystem;
using Lines = std::vector<std::string>;

constexpr int kPexin = 5, kFennick = 6, kTamber = 7, kCorrin = 8, kDetector = 9;

size_t Count(const Lines& lines, const std::string& line) {
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

size_t CountContaining(const Lines& lines, const std::string& part) {
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
        return line.find(part) != std::string::npos;
    }));
}

// The largest run time, in minutes, of the status details among `lines`.
double LongestRunTime(const Lines& lines) {
    const std::string tag = "<RunTime>";
    double longest = 0;
    for (const std::string& line : lines) {
        const size_t at = line.find(tag);
        if (at != std::string::npos)
            longest = std::max(longest, std::strtod(line.c_str() + at + tag.size(), nullptr));
    }
    return longest;
}

// Real-time bounds of the waits for the programs, far beyond what they take
// on a loaded machine: the host's own patience with a run (its run time, up
// to 30 s for the start and 60 s for the end) lies within kHostPatience.
constexpr auto kHostPatience = std::chrono::seconds(100);
constexpr auto kServerEndPatience = std::chrono::seconds(30);

class EndToEndTest : public tolk::testing::TolkTest {
protected:
    EndToEndTest() : TolkTest(tolk::testing::TestClock::Real) {}

    void SetUp() override {
        TolkTest::SetUp();
        ASSERT_TRUE(
            tolk::mainjob::InstallMainJob(TOLK_BIN_FOLDER, HomePath("generic-pump-calls.txt")));
        m_system = std::make_unique<MainJobSystem>();
    }
    void TearDown() override {
        m_system.reset();
        TolkTest::TearDown();
    }

    // The host stand-in with `commands` run to its end (killed, and the test
    // failed, if it has not ended within kHostPatience). Its output lines,
    // which must hold a line that starts with `lastAnswer` (the answer to
    // its last call); its exit code in *code.
    Lines RunHost(const Lines& commands, const std::string& lastAnswer, int* code) {
        tolk::testing::ChildProcess host(TOLK_HOST_PROGRAM, commands);
        const auto until = std::chrono::steady_clock::now() + kHostPatience;
        Lines lines;
        for (std::string line; host.ReadLine(line, until);) lines.push_back(line);
        *code = host.Wait();
        EXPECT_TRUE(
            std::any_of(lines.begin(), lines.end(),
                        [&](const std::string& line) { return line.rfind(lastAnswer, 0) == 0; }))
            << "the host never answered " << lastAnswer << " (exit code " << *code << ")";
        return lines;
    }

    // Waits up to kServerEndPatience for the end of the server program `pid`.
    void AwaitEnd(pid_t pid) {
        EXPECT_TRUE(tolk::testing::AwaitProcessEnd(pid, kServerEndPatience))
            << "server program " << pid << " still runs";
    }

    // The run as the main job starts it: Identify, two seconds of status
    // polls (the bus modules bind their addresses on their first poll), then
    // the whole run of the main job's method.
    static Lines MainJobCommands() {
        return {"Identify:Vordel_1", "sleep:2", "run:" + DataFile("method.xml") + ",0.2"};
    }

    template <class Model>
    Model& Device(int primary) {
        return dynamic_cast<Model&>(m_system->BusDevice(primary));
    }

    std::unique_ptr<MainJobSystem> m_system;
};

TEST_F(EndToEndTest, TheRunReachesEveryModuleAndTheHostSeesItsStates) {
    int code = -1;
    const Lines lines = RunHost(MainJobCommands(), "PrintMethod:", &code);
    SCOPED_TRACE(::testing::PrintToString(lines));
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
// once.
TEST_F(EndToEndTest, AnIxtalAlarmReachesTheHostOnceAndStopsFlowOnce) {
    m_system->IxtalPump().PushAlarm(1, "Motor stalled");
    int code = -1;
    const Lines lines = RunHost(
        {"Identify:Vordel_1", "sleep:3", "GetErrorInfo", "sleep:3", "GetErrorInfo", "GetStatus"},
        "GetStatus:", &code);
    SCOPED_TRACE(::testing::PrintToString(lines));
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
