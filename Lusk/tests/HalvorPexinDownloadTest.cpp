// HalvorPexin's downloads against the Pexin module model: the three-pump
// method's exact commands, its flow changes as segments of every pump, its
// output events, the range checks that refuse before anything is sent, and
// the two-pump method through the setup chain.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Lusk/tests/LuskFixture.h"

namespace lusk::testing {
namespace {

using Commands = std::vector<std::string>;
using Segment = tolk::sim::PexinModel::Segment;

// Everything a download sends before the method's own values.
const Commands kClearAndInit = {
    // events and pumps cleared
    "1:X,0", "2:QC", "1:E", "1:X,0", "10:PC", "11:PC", "12:PC",
    // the module initialised
    "10:PV", "11:PV", "12:PV", "9:PE,1", "1:X,0", "10:PC", "11:PC", "12:PC", "13:WI,1",
    "10:PM,#H80", "10:PK,#H80", "11:PM,#H80", "11:PK,#H80", "12:PM,#H80", "12:PK,#H80",
    // its identification and pumps
    "0:I", "10:PV", "11:PV", "12:PV"};

Commands Then(Commands first, const Commands& rest) {
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

void ExpectSegment(const Segment& segment, int number, int startTime, int duration, int startFlow,
                   int endFlow) {
    SCOPED_TRACE("segment " + std::to_string(number));
    EXPECT_EQ(segment.number, number);
    EXPECT_EQ(segment.startTime, startTime);
    EXPECT_EQ(segment.duration, duration);
    EXPECT_EQ(segment.startFlow, startFlow);
    EXPECT_EQ(segment.endFlow, endFlow);
}

class FrontEndDownloadTest : public LuskTest {
protected:
    // Outputs left unchanged, events disabled, A at 1.0 mL/min.
    static Pexin_Method PlainMethod() {
        Pexin_Method method;
        method.initialFlow[PumpA] = 1.0f;
        method.highPressureLimit[PumpB] = 3000.0f;
        method.lowPressureLimit[PumpB] = 50.0f;
        return method;
    }
};

TEST_F(FrontEndDownloadTest, MethodWithoutEventsAtHalfHeadSize) {
    auto pexin = BoundFrontEnd();
    pexin->SetHeadSize(PumpA, 50);  // flow factor 2
    Pexin_Method method = PlainMethod();
    method.initialFlow[PumpB] = 0.5f;
    method.eventsEnabled = false;
    method.AddEventRow(1.0f, 3, 1, 0);  // held, not sent

    EXPECT_TRUE(pexin->SetMethod(method));
    EXPECT_EQ(Sent(), Then(kClearAndInit, {"10:PA,1", "11:PA,1", "12:PA,1",
                                           // unchanged outputs: the target alone
                                           "2:A,T1", "2:A,T2", "2:A,T3", "2:A,T4",
                                           // events disabled
                                           "2:QE,0", "2:QC",
                                           // initial flows
                                           "10:PF,#H0FA0", "11:PF,#H03E8", "12:PF,#H0000"}));
    EXPECT_EQ(m_model->FlowCounts(PumpA), 4000);
    EXPECT_EQ(m_model->EventList(), "");
}

TEST_F(FrontEndDownloadTest, LimitsAbsentPumpsAndInitialOutputs) {
    auto pexin = BoundFrontEnd();
    m_model->SetPumpPresent(PumpC, false);
    Pexin_Method method = PlainMethod();
    const uint8_t outputs[4] = {1, 0, kOutputUnchanged, 1};
    std::copy(std::begin(outputs), std::end(outputs), method.initialOutputs);

    EXPECT_TRUE(pexin->SetMethod(method));
    EXPECT_EQ(Sent(),
              Then(kClearAndInit, {"10:PA,1", "11:PA,1",  // no C
                                   "2:A,T1C,", "2:A,T2O,", "2:A,T3", "2:A,T4C,", "2:QE,0", "2:QC",
                                   "10:PF,#H07D0", "11:PF,#H0000", "12:PF,#H0000"}));
    EXPECT_EQ(m_model->Outputs(), 0x01 | 0x08);

    // The limits hold for the poll: B over 3000 psi shuts down.
    m_model->SetPressure(PumpB, 3500);
    m_model->SetPressure(PumpA, 5900);  // under A's 6000
    Pexin_Status status;
    EXPECT_TRUE(pexin->ReadStatus(&status));
    Pexin_Alarm alarm;
    EXPECT_TRUE(pexin->ReadAlarmData(&alarm));
    EXPECT_STREQ(alarm.text, "Pump (05): Pump high pressure shutdown Pump B");
}

TEST_F(FrontEndDownloadTest, FlowChangesLoadSegmentsOfEveryPump) {
    auto pexin = BoundFrontEnd();
    Pexin_Method method = PlainMethod();  // A 1.0, B and C 0
    method.initialFlow[PumpC] = 0.5f;
    method.eventsEnabled = true;
    method.AddEventRow(2.0f, 7, 0, 2.0f);  // pump A to 2.0 at 2 min
    method.AddEventRow(5.0f, 7, 0, 1.5f);  // and to 1.5 at 5 min

    EXPECT_TRUE(pexin->SetMethod(method));
    EXPECT_EQ(Sent(), Then(kClearAndInit,
                           {"10:PA,1", "11:PA,1", "12:PA,1", "2:A,T1", "2:A,T2", "2:A,T3", "2:A,T4",
                            // the changed pump first, each with its hold first
                            "10:PD#1", "10:PD#2", "11:PD#1", "11:PD#2", "12:PD#1", "12:PD#2",
                            "10:PD#3", "11:PD#3", "12:PD#3",
                            // initial flows
                            "10:PF,#H07D0", "11:PF,#H0000", "12:PF,#H03E8"}));
    EXPECT_EQ(m_model->ErrorCode(), 0);  // every checksum right

    // Segment 1 holds for 0.1 min from 0, 2 runs from 0 for 2.0 min and 3
    // from 2 min for 3.0 min; only A's change its flow.
    auto a = m_model->Segments(PumpA);
    ASSERT_EQ(a.size(), 3u);
    ExpectSegment(a[0], 1, 0, 1, 2000, 2000);
    ExpectSegment(a[1], 2, 0, 20, 2000, 4000);
    ExpectSegment(a[2], 3, 200, 30, 4000, 3000);
    auto b = m_model->Segments(PumpB);
    ASSERT_EQ(b.size(), 3u);
    ExpectSegment(b[0], 1, 0, 1, 0, 0);
    ExpectSegment(b[1], 2, 0, 20, 0, 0);
    ExpectSegment(b[2], 3, 200, 30, 0, 0);
    auto c = m_model->Segments(PumpC);
    ASSERT_EQ(c.size(), 3u);
    ExpectSegment(c[0], 1, 0, 1, 1000, 1000);
    ExpectSegment(c[1], 2, 0, 20, 1000, 1000);
    ExpectSegment(c[2], 3, 200, 30, 1000, 1000);
}

TEST_F(FrontEndDownloadTest, FlowChangeOfAnotherPumpAtTheHeadSize) {
    auto pexin = BoundFrontEnd();
    pexin->SetHeadSize(PumpB, 50);
    Pexin_Method method = PlainMethod();
    method.eventsEnabled = true;
    method.AddEventRow(0.0f, 8, 29, 1.0f);  // B to 1.0 at once; the action is not read

    EXPECT_TRUE(pexin->SetMethod(method));
    auto b = m_model->Segments(PumpB);
    ASSERT_EQ(b.size(), 2u);
    ExpectSegment(b[0], 1, 0, 1, 0, 0);
    ExpectSegment(b[1], 2, 0, 1, 0, 4000);  // at least 0.1 min; 2.0 at the head
    auto a = m_model->Segments(PumpA);
    ASSERT_EQ(a.size(), 2u);
    ExpectSegment(a[1], 2, 0, 1, 2000, 2000);
}

TEST_F(FrontEndDownloadTest, OutputEventsGoOutAsT1ToT4) {
    auto pexin = BoundFrontEnd();
    Pexin_Method method = PlainMethod();
    method.eventsEnabled = true;
    method.AddEventRow(1.0f, 3, 1, 0);      // output 1 on
    method.AddEventRow(1.5f, 4, 0, 0);      // output 2 off
    method.AddEventRow(2.0f, 5, 28, 0.5f);  // output 3 pulse
    method.AddEventRow(2.5f, 6, 29, 1.0f);  // output 4 repeat
    method.AddEventRow(3.0f, 1, 1, 0);      // a switch: not sent
    method.AddEventRow(3.0f, 12, 1, 0);     // no such target: not sent

    EXPECT_TRUE(pexin->SetMethod(method));
    Commands sent = Sent();
    const Commands events(sent.end() - 7, sent.end() - 3);
    EXPECT_EQ(events, (Commands{"2:Q,T1C,#H0064", "2:Q,T2O,#H0096", "2:Q,T3P,#H0032,#H00C8",
                                "2:Q,T4R,#H0064,#H00FA"}));
    EXPECT_EQ(m_model->EventList(), ",T4R,#H0064,#H00FA");
}

TEST_F(FrontEndDownloadTest, OutOfRangeMethodsAreRefusedBeforeAnythingIsSent) {
    auto pexin = BoundFrontEnd();
    struct Case {
        const char* what;
        trovEvent row;
    };
    const Case cases[] = {
        {"output time past 655.35 min", {656.0f, 3, 1, 0}},
        {"negative output time", {-1.0f, 4, 0, 0}},
        {"undefined output time", {NAN, 4, 0, 0}},
        {"pulse past 655.35 min", {1.0f, 5, 28, 700.0f}},
        {"flow change past 655.35 min", {700.0f, 7, 0, 1.0f}},
    };
    for (const Case& c : cases) {
        Pexin_Method method = PlainMethod();
        method.eventsEnabled = true;
        method.AddEventRow(c.row.time, c.row.target, c.row.action, c.row.parameter);
        EXPECT_FALSE(pexin->SetMethod(method)) << c.what;
        EXPECT_TRUE(Sent().empty()) << c.what;
    }

    // A count the record cannot hold is refused, not read past.
    Pexin_Method method = PlainMethod();
    method.eventsEnabled = true;
    method.eventCount = Pexin_Method::kMaxEvents + 1;
    EXPECT_FALSE(pexin->SetMethod(method));
    EXPECT_TRUE(Sent().empty());
    // Disabled rows are not checked: they are not sent.
    method.eventsEnabled = false;
    EXPECT_TRUE(pexin->SetMethod(method));
    // A flow change's flow is no time: 700 mL/min is held, not refused.
    method = PlainMethod();
    method.eventsEnabled = true;
    method.AddEventRow(1.0f, 9, 28, 700.0f);
    EXPECT_TRUE(pexin->SetMethod(method));
    const auto c = m_model->Segments(PumpC);
    ASSERT_FALSE(c.empty());
    EXPECT_EQ(c.back().endFlow, 0xFFFF);
}

class FrontEndTwoPumpTest : public LuskTest {
protected:
    std::string Pumps() const override { return "AB"; }

    static Fennick_Method GradientMethod() {
        Fennick_Method method;
        method.maximumPressure = 4000.0f;
        method.minimumPressure = 100.0f;
        method.initialOutputs[0] = 1;
        method.AddGradientRow(0.0f, 2.0f, 50, 50, 1);
        method.AddGradientRow(2.0f, 2.0f, 100, 0, 6);
        method.AddEventRow(1.0f, 1, 1, 0);  // output 1 on at 1 min
        return method;
    }
};

TEST_F(FrontEndTwoPumpTest, MethodGoesThroughTheSetupChain) {
    auto pexin = BoundFrontEnd();
    pexin->GetNumPumps(nullptr, nullptr, nullptr);
    Sent();
    pexin->SetHeadSize(PumpA, 50);  // A's share counts twice at its head

    EXPECT_TRUE(pexin->SetMethod(GradientMethod()));
    EXPECT_EQ(
        Sent(),
        (Commands{// the outputs at once
                  "2:A,T1C,", "2:A,T2", "2:A,T3", "2:A,T4",
                  // the setup chain
                  "1:K", "1:X,0", "2:QC", "1:E", "1:X,0", "10:PC", "11:PC", "12:PC", "4:C,0",
                  "5:C,0", "6:C,0", "7:C,0", "2:GE,1", "2:QE,0", "1:X,0", "2:QC", "2:Q,T1C,#H0064",
                  "2:QE,1", "9:PE,0", "1:X,0", "10:PC", "11:PC", "12:PC", "10:PM,#H80",
                  "10:PK,#H80", "10:PA,1", "11:PM,#H80", "11:PK,#H80", "11:PA,1", "12:PM,#H80",
                  "12:PK,#H80", "12:PA,1", "10:PD#1", "11:PD#1", "10:PD#2", "11:PD#2", "1:K",
                  // initial flows at the heads: A 1.0 x 2, B 1.0
                  "1:X,0", "10:PF,#H0FA0", "11:PF,#H07D0", "12:PF,#H0000"}));
    EXPECT_EQ(m_model->Outputs(), 0x01);
    // A row's total flow weighs each share by its pump's factor: row 1
    // (2 x 50 + 1 x 50) x 2.0 / 100 = 3.0, half of it on A; row 2
    // (2 x 100 + 1 x 0) x 2.0 / 100 = 4.0, all on A.
    auto a = m_model->Segments(PumpA);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].endFlow, 3000);
    EXPECT_EQ(a[1].endFlow, 8000);
    const auto b = m_model->Segments(PumpB);
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(b.back().endFlow, 0);
}

TEST_F(FrontEndTwoPumpTest, RefusedMethodsAnswerFalse) {
    // A gradient that needs a pump the module does not have is refused by
    // the chain after its events.
    m_model->SetPumpPresent(PumpB, false);
    auto pexin = BoundFrontEnd();
    EXPECT_EQ(pexin->GetNumPumps(nullptr, nullptr, nullptr), 1);
    EXPECT_FALSE(pexin->SetMethod(GradientMethod()));
    EXPECT_TRUE(m_model->Segments(PumpA).empty());

    // Times the commands cannot carry: nothing is sent.
    Sent();
    Fennick_Method method = GradientMethod();
    method.AddGradientRow(700.0f, 1.0f, 100, 0, 6);
    EXPECT_FALSE(pexin->SetMethod(method));
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
}  // namespace lusk::testing
