// The status poll against the Pexin module model: the error word, run state,
// pumps, pressure limits, the STOP INT line, the alarms and the shutdown.
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "Lusk/tests/LuskFixture.h"

namespace lusk::testing {
namespace {

using namespace std::chrono_literals;
using Commands = std::vector<std::string>;

const Commands kShutdown = {"9:PN", "1:E", "1:X,0"};

PumpLuskPexinStatus Poll(PumpLusk& pump) {
    PumpLuskPexinStatus status;
    EXPECT_TRUE(pump.PollStatus(&status));
    return status;
}

// The commands of one poll after `commands`, ending with the shutdown ones.
bool EndsWithShutdown(const Commands& commands) {
    return commands.size() >= 3 && Commands(commands.end() - 3, commands.end()) == kShutdown;
}

TEST_F(LuskTest, PollReadsTheModule) {
    auto pump = InitialisedPump();
    SetFlow(0, "0FA0");
    m_model->SetPressure(1, 6000.0);
    pump->TrovSetPressureLimits(1, 0, 0);  // a high limit of 0: no test on B
    pump->SetImmediateEvent(5, 1);
    pump->SetImmediateEvent(2, 1);
    Sent();
    PumpLuskPexinStatus status = Poll(*pump);
    EXPECT_EQ(Sent(), (Commands{"1:V", "10:PV", "10:PP", "11:PV", "11:PP", "12:PV", "12:PP", "9:PU",
                                "2:GR"}));
    EXPECT_FLOAT_EQ(status.pumps[0].flow, 2.0f);            // "PU" 0x0FA0
    EXPECT_NEAR(status.pumps[1].pressure, 6000.0f, 0.01f);  // "PP" 0xFF
    EXPECT_EQ(status.pumps[2].flow, 0.0f);
    EXPECT_EQ(status.running, 0);
    EXPECT_EQ(status.outputs[2], 1);
    EXPECT_EQ(status.outputs[0], 0);
    EXPECT_EQ(status.switch2, 1);
    EXPECT_EQ(status.switch1, 0);
    EXPECT_FALSE(pump->HasAlarms());

    // A run: '2' while it lasts, then '4', which reads as not running.
    pump->EnableSoftwareTrigger(1.0f);
    pump->StartMethod();
    EXPECT_EQ(Poll(*pump).running, 1);
    Clock().Advance(61s);
    EXPECT_EQ(m_model->RunState(), '4');
    EXPECT_EQ(Poll(*pump).running, 0);

    // An autosampler message waiting is drained; while it waits the run
    // state digit is odd and reads as not running.
    m_model->SetAutosamplerMessage("VIAL 3");
    Sent();
    Poll(*pump);
    EXPECT_EQ(Count("WR"), 1);
    Poll(*pump);
    EXPECT_EQ(Count("WR"), 0);
}

TEST_F(LuskTest, ErrorWordEveryFourthPoll) {
    auto pump = InitialisedPump();
    m_model->SetErrorCode(1);
    // Read on polls 4, 8, 12, 16...: the fourth counting read raises 71, and
    // so does each one after it; the pumps keep running.
    for (int poll = 1; poll <= 20; ++poll) {
        Poll(*pump);
        Commands sent = Sent();
        const bool read = std::count(sent.begin(), sent.end(), "1:K") == 1;
        EXPECT_EQ(read, poll % 4 == 0) << poll;
        EXPECT_FALSE(EndsWithShutdown(sent)) << poll;
        const std::vector<std::string> alarms = Alarms(*pump);
        if (poll == 16 || poll == 20) {
            EXPECT_EQ(alarms,
                      std::vector<std::string>{"Pump (05): Pump status fault shutdown (1)"});
        } else {
            EXPECT_TRUE(alarms.empty()) << poll;
        }
    }
    // A read without error starts the count again.
    m_model->SetErrorCode(0);
    for (int poll = 0; poll < 4; ++poll) Poll(*pump);
    EXPECT_EQ(pump->State().consecutiveErrors, 0);
}

// The count of counting reads does not wrap: reads 256 and on raise 71 as
// every read past the third does.
TEST_F(LuskTest, ALastingErrorRaisesItsAlarmAtEveryRead) {
    auto pump = InitialisedPump();
    m_model->SetErrorCode(1);
    for (int read = 1; read <= 260; ++read) {
        for (int poll = 0; poll < 4; ++poll) Poll(*pump);
        ASSERT_EQ(Alarms(*pump).size(), read > 3 ? 1u : 0u) << read;
    }
    EXPECT_EQ(pump->State().consecutiveErrors, 260u);
}

// The count stays at its largest value.
TEST(TrovStateTest, TheErrorCountSaturates) {
    pexin::TrovState state;
    state.consecutiveErrors = std::numeric_limits<uint32_t>::max() - 1;
    EXPECT_EQ(state.CountConsecutiveError(), std::numeric_limits<uint32_t>::max());
    EXPECT_EQ(state.CountConsecutiveError(), std::numeric_limits<uint32_t>::max());
}

TEST_F(LuskTest, SegmentErrorCountsOnlyWithSegmentsLoaded) {
    auto pump = InitialisedPump();
    m_model->SetErrorCode(1);
    for (int poll = 0; poll < 8; ++poll) Poll(*pump);
    EXPECT_EQ(pump->State().consecutiveErrors, 2);
    m_model->SetErrorCode(4);
    for (int poll = 0; poll < 4; ++poll) Poll(*pump);
    EXPECT_EQ(pump->State().consecutiveErrors, 0);

    trovGradient row{1.0f, 1.0f, 100, 0, 0, 6};
    trovSetup setup{};
    setup.kind = trovSetup::kKind;
    setup.hasGradient = 1;
    setup.gradientCount = 1;
    setup.gradient = &row;
    m_model->SetErrorCode(0);
    ASSERT_EQ(pump->SetupTrov(&setup, nullptr, 0), 1);
    m_model->SetErrorCode(4);
    for (int poll = 0; poll < 16; ++poll) Poll(*pump);
    EXPECT_EQ(Alarms(*pump), std::vector<std::string>{"Pump (05): Pump status fault shutdown (4)"});
}

TEST_F(LuskTest, LostPumpRaisesItsAlarmAndStopsThePumps) {
    auto pump = InitialisedPump();
    m_model->SetPumpPresent(1, false);
    PumpLuskPexinStatus status = Poll(*pump);
    EXPECT_TRUE(EndsWithShutdown(Sent()));
    EXPECT_EQ(status.pumps[1].pressure, 0.0f);
    EXPECT_EQ(status.pumps[1].flow, 0.0f);
    EXPECT_EQ(Alarms(*pump),
              std::vector<std::string>{"Pump (05): Pump status fault shutdown (2050)"});
    // Marked absent: no second alarm while it stays away.
    Poll(*pump);
    EXPECT_FALSE(EndsWithShutdown(Sent()));
    EXPECT_FALSE(pump->HasAlarms());

    // Lost on the poll that reads a (non-counting) error word: the code is in
    // the value.
    m_model->SetErrorCode(7);
    Poll(*pump);
    m_model->SetPumpPresent(0, false);
    m_model->SetPumpPresent(2, false);
    Poll(*pump);
    EXPECT_EQ(Alarms(*pump),
              (std::vector<std::string>{"Pump (05): Pump status fault shutdown (2055)",
                                        "Pump (05): Pump status fault shutdown (2055)"}));
}

TEST_F(LuskTest, HighPressure) {
    auto pump = InitialisedPump();
    for (int p = 0; p < 3; ++p) pump->TrovSetPressureLimits(p, 3000, 0);
    m_model->SetPressure(0, 4000.0);
    m_model->SetPressure(1, 4000.0);
    Poll(*pump);
    EXPECT_TRUE(EndsWithShutdown(Sent()));
    EXPECT_EQ(Alarms(*pump),
              std::vector<std::string>{"Pump (05): Pump high pressure shutdown Pump A"});
    // Reported once while it holds.
    Poll(*pump);
    EXPECT_FALSE(pump->HasAlarms());
    // Cleared and back: a new alarm; B alone now.
    m_model->SetPressure(0, std::nullopt);
    m_model->SetPressure(1, std::nullopt);
    Poll(*pump);
    m_model->SetPressure(1, 4000.0);
    Poll(*pump);
    EXPECT_EQ(Alarms(*pump),
              std::vector<std::string>{"Pump (05): Pump high pressure shutdown Pump B"});
    // A high limit of 0 disables the test of that pump.
    m_model->SetPressure(1, std::nullopt);
    Poll(*pump);
    pump->TrovSetPressureLimits(2, 0, 0);
    m_model->SetPressure(2, 6000.0);
    Poll(*pump);
    EXPECT_FALSE(pump->HasAlarms());
}

TEST_F(LuskTest, LowPressureHeldLongerThan59Seconds) {
    auto pump = InitialisedPump();
    pump->TrovSetPressureLimits(2, 6000, 1000);
    SetFlow(2, "07D0");  // 1 mL/min: 500 psi
    Poll(*pump);
    Clock().Advance(59s);
    Poll(*pump);
    EXPECT_FALSE(pump->HasAlarms());
    Clock().Advance(1s);
    Poll(*pump);
    EXPECT_TRUE(EndsWithShutdown(Sent()));
    EXPECT_EQ(Alarms(*pump),
              std::vector<std::string>{"Pump (05): Pump low  pressure shutdown Pump C"});
    // The pumps stopped: the flow is 0 and the condition has cleared; once
    // it comes back, a new episode of more than 59 s raises a new alarm.
    Poll(*pump);
    EXPECT_EQ(pump->State().shutdownReported, 0);
    SetFlow(2, "07D0");
    Poll(*pump);
    Clock().Advance(59500ms);  // rounds to 60 s
    Poll(*pump);
    EXPECT_EQ(Alarms(*pump).size(), 1u);
}

TEST_F(LuskTest, StopIntLineOnEveryPoll) {
    auto pump = InitialisedPump();
    m_model->SetStopInt(true);
    Poll(*pump);
    EXPECT_TRUE(EndsWithShutdown(Sent()));
    Poll(*pump);
    EXPECT_EQ(Alarms(*pump), (std::vector<std::string>{"Pump (05): STOP INT line shutdown",
                                                       "Pump (05): STOP INT line shutdown"}));
}

TEST_F(LuskTest, AlarmQueue) {
    auto pump = InitialisedPump();
    Pexin_Alarm::Severity severity = Pexin_Alarm::Shutdown;
    char text[Pexin_Alarm::kTextSize] = "left over";
    EXPECT_FALSE(pump->GetAlarm(&severity, text));
    EXPECT_EQ(severity, Pexin_Alarm::None);
    EXPECT_STREQ(text, "");

    const std::string longText(100, 'x');
    EXPECT_TRUE(pump->AddAlarm(Pexin_Alarm::Shutdown, longText.c_str()));
    EXPECT_TRUE(pump->AddAlarm(Pexin_Alarm::Shutdown, nullptr));
    EXPECT_EQ(Alarms(*pump), (std::vector<std::string>{std::string(83, 'x'), ""}));

    // A shutdown reported once is reported again after quick command 23.
    for (int p = 0; p < 3; ++p) pump->TrovSetPressureLimits(p, 3000, 0);
    m_model->SetPressure(0, 4000.0);
    Poll(*pump);
    EXPECT_EQ(pump->State().shutdownReported, 1);
    Sent();
    pump->TrovQuickCommand(23);
    EXPECT_EQ(Sent(), (Commands{"1:X,1", "1:K"}));
    EXPECT_EQ(pump->State().shutdownReported, 0);
    Poll(*pump);
    EXPECT_EQ(Alarms(*pump).size(), 2u);
}

TEST_F(LuskTest, TwoModulesKeepTheirOwnCounts) {
    auto other = std::make_shared<tolk::sim::PexinModel>("AB");
    m_bus->Bus().Attach(6, other);
    auto first = InitialisedPump();
    PumpLusk second(6);
    second.TrovInit();
    m_model->SetErrorCode(1);
    for (int poll = 0; poll < 16; ++poll) {
        Poll(*first);
        Poll(second);
    }
    EXPECT_EQ(first->State().consecutiveErrors, 4);
    EXPECT_EQ(second.State().consecutiveErrors, 0);
    EXPECT_EQ(Alarms(*first).size(), 1u);
    EXPECT_FALSE(second.HasAlarms());
    const char* firstVersion = nullptr;
    const char* secondVersion = nullptr;
    first->GetInstrumentConfig(&firstVersion, nullptr, nullptr, nullptr);
    second.GetInstrumentConfig(&secondVersion, nullptr, nullptr, nullptr);
    EXPECT_NE(firstVersion, secondVersion);
}

TEST_F(LuskTest, NoPumpsConfiguredNoPumpPart) {
    PumpLusk pump(kAddress);  // before TrovInit nothing is configured
    Poll(pump);
    EXPECT_EQ(Sent(), (Commands{"1:V", "2:GR"}));
}

// The bus gone during a run: the poll ends at its first failed transfer,
// at once (no retry can find a bus that is gone), rather than trying every
// query of the poll; and the replies that never came raise no alarm (no
// pump is taken for lost).
TEST_F(LuskTest, PollEndsAtTheFirstFailedTransfer) {
    auto pump = InitialisedPump();
    Poll(*pump);
    m_bus->Stop();
    const size_t sleeps = Clock().Sleeps().size();
    PumpLuskPexinStatus status;
    EXPECT_FALSE(pump->PollStatus(&status));
    EXPECT_EQ(Clock().Sleeps().size(), sleeps) << "no pause for a retry";
    EXPECT_FALSE(pump->HasAlarms());
}

}  // namespace
}  // namespace lusk::testing
