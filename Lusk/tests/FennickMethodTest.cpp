// A Fennick pump's module of the method document as the Pexin server's
// separation method and back: the first gradient row, the flows held at the
// head size, the initial outputs, the events, the copy handed to the server.
#include <string>

#include "Lusk/FennickTransmittedMethod.h"
#include "Lusk/tests/MethodFixture.h"
#include "TolkXML/SchemaRowLimit.h"

namespace lusk::testing {
namespace {

// These tests convert the pump module of the document into the server's method record and back,
// and check both directions. A test fills m_fennick, assigns it to m_transmitted, which builds
// m_Method with its gradient and event lines, and then reads that record. The operator ^= runs the
// other way: its right operand is the destination, so it overwrites m_fennick with what
// m_transmitted holds. The head size must be set before the assignment if the flows are to be
// scaled by it on the way in, and it stays in m_transmitted for later assignments in the same
// test.
class FennickMethodTest : public MethodTest {
protected:
    // The module's gradient: (time, flow, %B, curve) per row.
    struct GradientRow {
        float time;
        float flow;
        float percentB;
        int curve;
    };
    // Replaces the whole table, so a test can call it again to change the gradient. A failed
    // ASSERT_TRUE leaves only this helper, not the calling test, which would go on with a shorter
    // table.
    void PutGradient(std::initializer_list<GradientRow> rows) {
        ZolanGradient& gradient = m_fennick->Gradient;
        gradient.RemoveAll(nullptr);
        int row = 0;
        for (const GradientRow& values : rows) {
            ASSERT_TRUE(gradient.AppendRow(false, nullptr));
            WriteCell(gradient.Time, row, values.time);
            WriteCell(gradient.Flow, row, values.flow);
            // Only B's share is written; the conversion derives A as the rest to 100, so 10 %B
            // gives 90 %A.
            WriteCell(gradient.CompositionB, row, values.percentB);
            WriteCell(gradient.Curve, row, values.curve);
            ++row;
        }
    }

    // Each test gets a new fixture object, so this starts at its defaults every time; within a
    // test the head size and lines carry over from one step to the next.
    CFennickTransmittedMethod m_transmitted;
};

TEST_F(FennickMethodTest, FreshMethodHoldsTheDefaults) {
    const PumpLuskInstrumentMethod& method = m_transmitted.m_Method;
    EXPECT_FLOAT_EQ(method.runTimeMinutes, 1.0f);
    EXPECT_EQ(method.triggerType, PumpLuskContactClose);
    EXPECT_FLOAT_EQ(method.percentA, 100.0f);
    EXPECT_EQ(method.numGradientLines, 0);
    // An empty table is a null pointer together with a count of 0, so a reader has to go by the
    // count before touching the lines.
    EXPECT_EQ(method.gradientLine, nullptr);
    EXPECT_EQ(method.numEventLines, 0);
    EXPECT_EQ(method.eventTableLine, nullptr);
    EXPECT_EQ(m_transmitted.m_nHeadSize, 100);
}

// The first row starts the run at 0 with curve 1 whatever the document says;
// later rows keep theirs. Limits, outputs and events follow the module.
TEST_F(FennickMethodTest, ModuleBecomesTheServersMethod) {
    m_fennick->HighPressureLimit = 4200;
    m_fennick->LowPressureLimit = 150;
    m_fennick->InitialSwitch[0] = "On";
    m_fennick->InitialSwitch[1] = "Off";
    m_fennick->InitialSwitch[2] = "Halfway";  // no such choice: on
    // The first row carries time 5.0 and curve 6 on purpose: both must come out replaced, as 0.0
    // and 1, while its flow and %B are kept.
    PutGradient({{5.0f, 2.0f, 10.0f, 6}, {7.5f, 3.0f, 40.0f, 6}, {9.0f, 3.0f, 80.0f, 3}});
    m_fennick->RunEvents = true;
    PutEvents(m_fennick->Events,
              {{"1.00", "Switch 1", "On", "0.00"}, {"2.50", "Switch 4", "Off", "0.00"}});

    m_transmitted = *m_fennick;
    const PumpLuskInstrumentMethod& method = m_transmitted.m_Method;
    EXPECT_FLOAT_EQ(method.maximumSystemPressureLimitPsi, 4200.0f);
    EXPECT_FLOAT_EQ(method.minimumSystemPressureLimitPsi, 150.0f);
    EXPECT_EQ(method.event1, PumpLuskSwitchOn);
    EXPECT_EQ(method.event2, PumpLuskSwitchOff);
    EXPECT_EQ(method.event3, PumpLuskSwitchOn);
    // The fourth output is not set in this test, so this checks what the module holds by default.
    EXPECT_EQ(method.event4, PumpLuskSwitchOff);
    // The first initial output is on, yet switch1 stays off: the initial outputs land in event1 to
    // event4 alone.
    EXPECT_EQ(method.switch1, PumpLuskSwitchOff);
    // The run time is not derived from the gradient: the last row is at 9.0 min and the default of
    // 1.0 remains.
    EXPECT_FLOAT_EQ(method.runTimeMinutes, 1.0f);
    EXPECT_EQ(method.triggerType, PumpLuskContactClose);

    ASSERT_EQ(method.numGradientLines, 3);
    const PumpLuskGradientSegment expected[] = {{0.0f, 2.0f, 90.0f, 10.0f, 1},
                                                {7.5f, 3.0f, 60.0f, 40.0f, 6},
                                                {9.0f, 3.0f, 20.0f, 80.0f, 3}};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const PumpLuskGradientSegment& line = method.gradientLine[row];
        EXPECT_FLOAT_EQ(line.timeMinutes, expected[row].timeMinutes);
        EXPECT_FLOAT_EQ(line.flowMlMin, expected[row].flowMlMin);
        EXPECT_FLOAT_EQ(line.percentA, expected[row].percentA);
        EXPECT_FLOAT_EQ(line.percentB, expected[row].percentB);
        EXPECT_EQ(line.curveType, expected[row].curveType);
    }
    // The record's own flow and composition repeat the first gradient row, here 2.0 mL/min at 90
    // %A and 10 %B.
    EXPECT_FLOAT_EQ(method.systemFlowRateMlMin, 2.0f);
    EXPECT_FLOAT_EQ(method.percentA, 90.0f);
    EXPECT_FLOAT_EQ(method.percentB, 10.0f);

    ASSERT_EQ(method.numEventLines, 2);
    EXPECT_FLOAT_EQ(method.eventTableLine[1].timeMinutes, 2.5f);
    EXPECT_EQ(method.eventTableLine[0].eventType, PumpLuskEvent1);
    EXPECT_EQ(method.eventTableLine[1].eventType, PumpLuskEvent4);
    EXPECT_EQ(method.eventTableLine[0].action, PumpLuskSwitchOn);
    EXPECT_EQ(method.eventTableLine[1].action, PumpLuskSwitchOff);

    // Events off: no event lines, and written back RunEvents is false.
    m_fennick->RunEvents = false;
    m_transmitted = *m_fennick;
    EXPECT_EQ(m_transmitted.m_Method.numEventLines, 0);
    EXPECT_EQ(m_transmitted.m_Method.eventTableLine, nullptr);
    // Set back to true first, so that the false found below can only come from the write-back; the
    // two event rows still in the document must go as well.
    m_fennick->RunEvents = true;
    m_transmitted ^= *m_fennick;
    EXPECT_FALSE(static_cast<bool>(m_fennick->RunEvents));
    EXPECT_EQ(m_fennick->Events.GetRowCount(true, nullptr), 0);
}

// A table longer than the schema allows is read up to its limit: the rows
// past it are not read and never reach the server.
TEST_F(FennickMethodTest, RowsPastTheSchemasLimitAreNotRead) {
    ZolanGradient& gradient = m_fennick->Gradient;
    ZolanEvents& events = m_fennick->Events;
    const int gradientLimit = SchemaRowLimit(gradient);
    const int eventLimit = SchemaRowLimit(events);
    ASSERT_GT(gradientLimit, 1);
    ASSERT_GT(eventLimit, 1);
    gradient.RemoveAll(nullptr);
    // The bound is inclusive, which makes one row more than the limit. Each row's time is its own
    // index, so the time of the last converted line tells which row it came from.
    for (int row = 0; row <= gradientLimit; ++row) {
        ASSERT_TRUE(gradient.AppendRow(false, nullptr));
        WriteCell(gradient.Time, row, static_cast<float>(row));
        WriteCell(gradient.Flow, row, 1.0f);
        WriteCell(gradient.CompositionB, row, 10.0f);
        WriteCell(gradient.Curve, row, 6);
    }
    PutEvents(events, {});
    for (int row = 0; row <= eventLimit; ++row) {
        ASSERT_TRUE(events.AppendRow(false, nullptr));
        WriteCell(events.Time, row, static_cast<float>(row));
        events.Event[row] = "Switch 1";
        events.Parameter1[row] = "On";
        WriteCell(events.Parameter2, row, 0.0f);
    }
    m_fennick->RunEvents = true;
    // Makes sure the document really took the extra row; otherwise the checks on the limit below
    // would prove nothing.
    ASSERT_EQ(gradient.GetRowCount(true, nullptr), gradientLimit + 1);
    ASSERT_EQ(events.GetRowCount(true, nullptr), eventLimit + 1);

    m_transmitted = *m_fennick;
    const PumpLuskInstrumentMethod& method = m_transmitted.m_Method;
    ASSERT_EQ(method.numGradientLines, gradientLimit);
    EXPECT_FLOAT_EQ(method.gradientLine[gradientLimit - 1].timeMinutes,
                    static_cast<float>(gradientLimit - 1));
    ASSERT_EQ(method.numEventLines, eventLimit);
    EXPECT_FLOAT_EQ(method.eventTableLine[eventLimit - 1].timeMinutes,
                    static_cast<float>(eventLimit - 1));
}

// Flows are held at the pump head: flow x 100 / head size, and so they are
// sent and written back; a head size the pumps do not have counts as 100.
TEST_F(FennickMethodTest, FlowsAreHeldAtTheHeadSize) {
    PutGradient({{0.0f, 4.5f, 0.0f, 1}, {3.0f, 9.0f, 50.0f, 6}});
    m_transmitted.SetHeadSize(225);
    m_transmitted = *m_fennick;
    // 4.5 x 100 / 225 = 2.0; the second row's 9.0 becomes 4.0 in the same way.
    EXPECT_FLOAT_EQ(m_transmitted.m_Method.gradientLine[0].flowMlMin, 2.0f);
    EXPECT_FLOAT_EQ(m_transmitted.m_Method.systemFlowRateMlMin, 2.0f);
    PumpLuskInstrumentMethod* copy = m_transmitted.MemAlloc();
    ASSERT_NE(copy, nullptr);
    // The copy is shallow: it points to the same gradient lines as m_Method, so it depends on
    // m_transmitted keeping them.
    EXPECT_EQ(copy->gradientLine, m_transmitted.m_Method.gradientLine);
    EXPECT_FLOAT_EQ(copy->gradientLine[0].flowMlMin, 2.0f);
    EXPECT_FLOAT_EQ(copy->systemFlowRateMlMin, 2.0f);
    m_transmitted.MemFree();
    // The held lines are still usable after MemFree. Write-back does not undo the scaling, so the
    // document now has 2.0 and 4.0 instead of 4.5 and 9.0, and assigning it again at head size 225
    // would scale those flows a second time.
    m_transmitted ^= *m_fennick;
    EXPECT_FLOAT_EQ(static_cast<float>(m_fennick->Gradient.Flow[0]), 2.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(m_fennick->Gradient.Flow[1]), 4.0f);

    // Written straight to the field because SetHeadSize ignores 75; this way the assignment itself
    // meets the unknown size and has to fall back to 100.
    m_transmitted.m_nHeadSize = 75;
    PutGradient({{0.0f, 2.0f, 0.0f, 1}});
    m_transmitted = *m_fennick;
    EXPECT_EQ(m_transmitted.m_nHeadSize, 100);
    EXPECT_FLOAT_EQ(m_transmitted.m_Method.gradientLine[0].flowMlMin, 2.0f);

    m_transmitted.SetHeadSize(75);  // no such head: nothing changes
    EXPECT_EQ(m_transmitted.m_nHeadSize, 100);
    EXPECT_FLOAT_EQ(m_transmitted.m_Method.gradientLine[0].flowMlMin, 2.0f);
    m_transmitted.SetHeadSize(50);
    EXPECT_EQ(m_transmitted.m_nHeadSize, 50);
    // The new size rescales lines already held, without another assignment: 2.0 x 100 / 50 = 4.0.
    // The system flow has to follow, since it mirrors the first line.
    EXPECT_FLOAT_EQ(m_transmitted.m_Method.gradientLine[0].flowMlMin, 4.0f);
    EXPECT_FLOAT_EQ(m_transmitted.m_Method.systemFlowRateMlMin, 4.0f);
}

TEST_F(FennickMethodTest, WriteBackReplacesTheModule) {
    m_fennick->HighPressureLimit = 3100;
    m_fennick->InitialSwitch[3] = "On";
    PutGradient({{0.0f, 1.5f, 20.0f, 1}, {4.0f, 1.5f, 20.0f, 6}});
    m_fennick->RunEvents = true;
    // Two identical rows, to show that duplicates survive both directions and are not merged.
    PutEvents(m_fennick->Events,
              {{"1.00", "Switch 2", "On", "0.00"}, {"1.00", "Switch 2", "On", "0.00"}});
    m_transmitted = *m_fennick;

    // Every value is changed after the conversion, so a match below can only come from the
    // write-back. The tables also change length, to one gradient row and no events, which shows
    // that row counts are restored along with cells.
    m_fennick->HighPressureLimit = 10;
    m_fennick->InitialSwitch[3] = "Off";
    PutGradient({{0.0f, 9.0f, 90.0f, 1}});
    PutEvents(m_fennick->Events, {});
    m_transmitted ^= *m_fennick;

    EXPECT_EQ(static_cast<int>(m_fennick->HighPressureLimit), 3100);
    EXPECT_EQ(std::string(static_cast<const char*>(m_fennick->InitialSwitch[3])), "On");
    ZolanGradient& gradient = m_fennick->Gradient;
    ASSERT_EQ(gradient.GetRowCount(true, nullptr), 2);
    EXPECT_FLOAT_EQ(static_cast<float>(gradient.Time[0]), 0.0f);  // "Initial"
    EXPECT_FLOAT_EQ(static_cast<float>(gradient.Time[1]), 4.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(gradient.Flow[1]), 1.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(gradient.CompositionB[1]), 20.0f);
    EXPECT_EQ(static_cast<int>(gradient.Curve[1]), 6);
    EXPECT_TRUE(static_cast<bool>(m_fennick->RunEvents));
    ZolanEvents& events = m_fennick->Events;
    ASSERT_EQ(events.GetRowCount(true, nullptr), 2);
    for (int row = 0; row < 2; ++row) {
        EXPECT_FLOAT_EQ(static_cast<float>(events.Time[row]), 1.0f);
        EXPECT_EQ(std::string(static_cast<const char*>(events.Event[row])), "Switch 2");
        EXPECT_EQ(std::string(static_cast<const char*>(events.Parameter1[row])), "On");
    }
}

}  // namespace
}  // namespace lusk::testing
