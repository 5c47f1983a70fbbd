// The setup chain against the Pexin module model: the exact commands, the
// refusals before anything is sent, the pump-setup tries and the segments
// the module takes.
#include <algorithm>
#include <string>
#include <vector>

#include "Lusk/tests/LuskFixture.h"

namespace lusk::testing {
namespace {

using namespace std::chrono_literals;
using Commands = std::vector<std::string>;
using pexin::TrovProtocol;

// A setup of kind 2 over rows the test owns.
struct Method {
    std::vector<trovGradient> gradient;
    std::vector<trovEvent> events;
    trovSetup setup{};

    Method() {
        setup.kind = trovSetup::kKind;
        setup.hasGradient = 1;
        setup.initialFlowA = 1.0f;
        setup.initialFlowB = 0.5f;
        setup.maximumPressure = 4000.0f;
        setup.minimumPressure = 100.0f;
    }
    const trovSetup* Setup() {
        setup.gradientCount = static_cast<uint8_t>(gradient.size());
        setup.gradient = gradient.data();
        setup.eventCount = static_cast<uint8_t>(events.size());
        setup.events = events.data();
        return &setup;
    }
};

class DownloadTest : public LuskTest {
protected:
    int Setup(PumpLusk& pump, Method& method) { return pump.SetupTrov(method.Setup(), nullptr, 1); }
};

TEST_F(DownloadTest, SetupChainSendsItsCommandsInOrder) {
    auto pump = InitialisedPump();
    Method method;
    method.gradient = {{0.0f, 2.0f, 50, 50, 0, 6}, {2.0f, 2.0f, 100, 0, 0, 6}};
    method.events = {{1.5f, 3, 28, 0.5f}, {0.25f, 1, 1, 0}};
    EXPECT_EQ(Setup(*pump, method), 1);
    EXPECT_EQ(
        Sent(),
        (Commands{"1:K", "1:X,0", "2:QC", "1:E", "1:X,0", "10:PC", "11:PC", "12:PC", "4:C,0",
                  "5:C,0", "6:C,0", "7:C,0",
                  // events
                  "2:GE,1", "2:QE,0", "1:X,0", "2:QC", "2:Q,T1P,#H0032,#H0096,R1C,#H0019", "2:QE,1",
                  // pump setup, segments of A and B per row
                  "9:PE,0", "1:X,0", "10:PC", "11:PC", "12:PC", "10:PM,#H80", "10:PK,#H80",
                  "10:PA,1", "11:PM,#H80", "11:PK,#H80", "11:PA,1", "12:PM,#H80", "12:PK,#H80",
                  "12:PA,1", "10:PD#1", "11:PD#1", "10:PD#2", "11:PD#2", "1:K",
                  // initial flows
                  "1:X,0", "10:PF,#H07D0", "11:PF,#H03E8", "12:PF,#H0000"}));
    const pexin::TrovState& state = pump->State();
    EXPECT_EQ(state.highLimit[2], 4000.0f);
    EXPECT_EQ(state.lowLimit[0], 100.0f);
    EXPECT_EQ(state.segmentsLoaded, 1);
    EXPECT_EQ(pump->ArmedValue(), 1);

    // The segments as the module took them (checksums right: no error).
    EXPECT_EQ(m_model->ErrorCode(), 0);
    auto a = m_model->Segments(0);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].duration, 1);  // a row at 0 minutes: 0.1 minute
    EXPECT_EQ(a[0].startFlow, 2000);
    EXPECT_EQ(a[0].endFlow, 2000);
    EXPECT_EQ(a[1].startTime, 0);
    EXPECT_EQ(a[1].duration, 20);
    EXPECT_EQ(a[1].endFlow, 4000);
    auto b = m_model->Segments(1);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].startFlow, 1000);  // from its initial flow
    EXPECT_EQ(b[1].endFlow, 0);
    EXPECT_TRUE(m_model->Segments(2).empty());
}

TEST_F(DownloadTest, CurveOneAndCurveElevenSegments) {
    auto pump = InitialisedPump();
    Method method;
    method.gradient = {{1.0f, 2.0f, 100, 0, 0, 1}, {3.0f, 4.0f, 100, 0, 0, 11}};
    EXPECT_EQ(Setup(*pump, method), 1);
    auto a = m_model->Segments(0);
    ASSERT_EQ(a.size(), 2u);
    // Curve 1: flat at the new flow over the whole segment.
    EXPECT_EQ(a[0].startFlow, 4000);
    EXPECT_EQ(a[0].endFlow, 4000);
    // Curve 11: holds the old flow and reaches the new one at the end.
    EXPECT_EQ(a[1].startTime, 100);
    EXPECT_EQ(a[1].startFlow, 4000);
    EXPECT_EQ(a[1].endFlow, 8000);

    pmpsegparams segment;
    float table[TrovProtocol::kCurvePoints];
    TrovProtocol::GenTable(11, table);
    TrovProtocol::GenSubSeg(&segment, table, 2.0f, 2.0f, 4.0f);
    for (int i = 0; i < 119; ++i) EXPECT_EQ(segment.steps[i].step, 0) << i;
    EXPECT_GT(segment.steps[119].step, 0);
    TrovProtocol::GenTable(1, table);
    TrovProtocol::GenSubSeg(&segment, table, 2.0f, 4.0f, 4.0f);
    for (const auto& pair : segment.steps) EXPECT_EQ(pair.step, 0);
}

TEST_F(DownloadTest, RefusedMethods) {
    auto pump = InitialisedPump();
    Method method;
    method.gradient = {{1.0f, 2.0f, 100, 0, 0, 6}};

    // Another kind: 98 and nothing sent.
    method.setup.kind = 3;
    EXPECT_EQ(Setup(*pump, method), 98);
    EXPECT_TRUE(Sent().empty());
    method.setup.kind = trovSetup::kKind;

    // Times the commands cannot carry, and an event command beyond 500
    // bytes: 99 before anything is sent.
    method.gradient[0].time = 655.4f;
    EXPECT_EQ(Setup(*pump, method), 99);
    method.gradient[0].time = -0.5f;
    EXPECT_EQ(Setup(*pump, method), 99);
    method.gradient[0].time = 1.0f;
    method.events = {{700.0f, 3, 1, 0}};
    EXPECT_EQ(Setup(*pump, method), 99);
    method.events = {{1.0f, 3, 28, 900.0f}};
    EXPECT_EQ(Setup(*pump, method), 99);
    method.events.assign(28, trovEvent{1.0f, 3, 28, 0.5f});  // 1 + 28 x 18 = 505 bytes
    EXPECT_EQ(Setup(*pump, method), 99);
    EXPECT_TRUE(Sent().empty());
    method.events.resize(27);  // 487 bytes fit
    EXPECT_EQ(Setup(*pump, method), 1);
    EXPECT_NE(Sent().size(), 0u);

    // Without the gradient flag: events only, initial flows forgotten.
    method.events.clear();
    method.setup.hasGradient = 0;
    EXPECT_EQ(Setup(*pump, method), 1);
    EXPECT_EQ(Count("PE,0"), 0);
    EXPECT_EQ(pump->State().initialFlow[0], 0.0f);
}

class TwoPumpDownloadTest : public DownloadTest {
protected:
    std::string Pumps() const override { return "AB"; }
};

TEST_F(TwoPumpDownloadTest, AbsentPumpRefusesAfterTheEvents) {
    auto pump = InitialisedPump();
    Method method;
    method.gradient = {{1.0f, 2.0f, 50, 30, 20, 6}};
    method.events = {{0.5f, 4, 1, 0}};
    EXPECT_EQ(Setup(*pump, method), 99);
    Commands sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), "2:QE,1");  // the events went out, no pump was set up
    EXPECT_TRUE(m_model->EventsEnabled());

    method.gradient[0].percentC = 0;
    method.setup.initialFlowC = 0.2f;
    EXPECT_EQ(Setup(*pump, method), 99);
    method.setup.initialFlowC = 0;
    EXPECT_EQ(Setup(*pump, method), 1);
}

TEST_F(DownloadTest, PumpSetupTriedSixTimes) {
    auto pump = InitialisedPump();
    Method method;
    method.gradient = {{1.0f, 2.0f, 100, 0, 0, 6}};
    m_model->SetErrorCode(3);  // a checksum error the module keeps reporting
    const size_t sleepsBefore = Clock().Sleeps().size();
    EXPECT_EQ(Setup(*pump, method), 99);
    const std::vector<tolk::Clock::Duration> sleeps = Clock().Sleeps();
    const std::vector<tolk::Clock::Duration> waits(sleeps.begin() + sleepsBefore, sleeps.end());
    std::vector<tolk::Clock::Duration> expected;
    for (int i = 0; i < 6; ++i) expected.insert(expected.end(), {50ms, 300ms});
    EXPECT_EQ(waits, expected);
    Commands sent = Sent();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "9:PE,0"), 6);
    // The initial flows still go out.
    EXPECT_EQ(Commands(sent.end() - 3, sent.end()),
              (Commands{"10:PF,#H07D0", "11:PF,#H03E8", "12:PF,#H0000"}));

    // Error 4 counts once segments are loaded: the same six tries.
    m_model->SetErrorCode(4);
    EXPECT_EQ(Setup(*pump, method), 99);
    m_model->SetErrorCode(7);  // a parse message does not count
    EXPECT_EQ(Setup(*pump, method), 1);
}

TEST_F(DownloadTest, FlowsBeyondTheCountsAreHeld) {
    auto pump = InitialisedPump();
    Method method;
    method.setup.initialFlowA = 40.0f;
    method.setup.initialFlowB = -1.0f;
    method.gradient = {{1.0f, 50.0f, 100, 0, 0, 6}};
    EXPECT_EQ(Setup(*pump, method), 1);
    Commands sent = Sent();
    EXPECT_EQ(Commands(sent.end() - 3, sent.end()),
              (Commands{"10:PF,#HFFFF", "11:PF,#H0000", "12:PF,#H0000"}));
    EXPECT_EQ(m_model->Segments(0).at(0).endFlow, 0xFFFF);
    EXPECT_EQ(m_model->Segments(0).at(0).startFlow, 0xFFFF);

    // A first row with an unknown curve runs linear.
    method.setup.initialFlowA = 0;
    method.setup.initialFlowB = 0;
    method.gradient = {{1.0f, 2.0f, 100, 0, 0, 0}};
    EXPECT_EQ(Setup(*pump, method), 1);
    std::string block;
    for (const auto& message : m_model->Received()) {
        if (message.secondary == 10 && message.bytes.rfind("PD,#J", 0) == 0) block = message.bytes;
    }
    ASSERT_EQ(block.size(), 255u);
    EXPECT_GT(static_cast<int8_t>(block[14]), 0);  // the first step already rises
}

}  // namespace
}  // namespace lusk::testing
