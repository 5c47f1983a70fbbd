// The separation method a server object keeps: defaults, deep copies and
// its copy in task memory.
#include <utility>

#include "Pexin/PumpLuskInstrumentMethodData.h"
#include "Platform/testsupport/TolkTest.h"

namespace pexinserver::testing {
namespace {

// Checks that a method record assigned, copied or exported to task memory has line arrays of its
// own. Each case fills a plain PumpLuskInstrumentMethod, passes it into
// PumpLuskInstrumentMethodData, then compares array addresses and contents on both sides. The
// cases share no state; the fixture class adds nothing to TolkTest.
class MethodDataTest : public tolk::testing::TolkTest {};

TEST_F(MethodDataTest, Defaults) {
    const PumpLuskInstrumentMethodData method;
    EXPECT_EQ(method.runTimeMinutes, 1.0f);
    EXPECT_EQ(method.maximumSystemPressureLimitPsi, 5000.0f);
    EXPECT_EQ(method.minimumSystemPressureLimitPsi, 0.0f);
    EXPECT_EQ(method.triggerType, PumpLuskGET);
    EXPECT_EQ(method.percentA, 100.0f);
    EXPECT_EQ(method.percentB, 0.0f);
    EXPECT_EQ(method.systemFlowRateMlMin, 0.0f);
    EXPECT_EQ(method.event4, PumpLuskSwitchOff);
    EXPECT_EQ(method.numGradientLines, 0);
    EXPECT_EQ(method.gradientLine, nullptr);
    EXPECT_EQ(method.numEventLines, 0);
    EXPECT_EQ(method.eventTableLine, nullptr);
}

TEST_F(MethodDataTest, CopiesOwnTheirLines) {
    PumpLuskGradientSegment rows[] = {{0, 1, 100, 0, 1}, {2, 1, 0, 100, 6}};
    PumpLuskEventSegment events[] = {{1, PumpLuskSwitch1, PumpLuskSwitchOn, 0}};
    PumpLuskInstrumentMethod record{};
    record.runTimeMinutes = 3;
    record.numGradientLines = 2;
    record.gradientLine = rows;
    record.numEventLines = 1;
    record.eventTableLine = events;
    record.event2 = PumpLuskSwitchOn;

    PumpLuskInstrumentMethodData kept;
    kept = record;
    // Changing the caller's row after the assignment tells a deep copy from a shared pointer: the
    // kept row must still read 1, not 7.
    rows[1].flowMlMin = 7;
    ASSERT_NE(kept.gradientLine, rows);
    EXPECT_EQ(kept.gradientLine[1].flowMlMin, 1.0f);
    EXPECT_EQ(kept.eventTableLine[0].eventType, PumpLuskSwitch1);
    EXPECT_EQ(kept.event2, PumpLuskSwitchOn);

    PumpLuskInstrumentMethodData copy(kept);
    EXPECT_NE(copy.gradientLine, kept.gradientLine);
    kept = std::as_const(kept);  // self-assignment keeps the lines
    EXPECT_EQ(kept.gradientLine[0].curveType, 1);
    // Assigning an empty method over a filled one must drop the old lines as well as take the new
    // scalars.
    copy = PumpLuskInstrumentMethodData();
    EXPECT_EQ(copy.numGradientLines, 0);

    // The exported record has its own line arrays too, so it goes back through DestroyComObject,
    // which also accepts null.
    PumpLuskInstrumentMethod* task = kept.MakeComObject();
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->runTimeMinutes, 3.0f);
    ASSERT_NE(task->gradientLine, kept.gradientLine);
    EXPECT_EQ(task->gradientLine[1].curveType, 6);
    EXPECT_EQ(task->numEventLines, 1);
    PumpLuskInstrumentMethodData::DestroyComObject(task);
    PumpLuskInstrumentMethodData::DestroyComObject(nullptr);
}

TEST_F(MethodDataTest, NegativeCountsAndMissingArraysCarryNoLines) {
    PumpLuskGradientSegment rows[] = {{0, 1, 100, 0, 1}};
    PumpLuskInstrumentMethod record{};
    // A count and its array only count together: -3 with a valid array and 4 with a null array
    // both end as 0 and null.
    record.numGradientLines = -3;
    record.gradientLine = rows;
    record.numEventLines = 4;
    record.eventTableLine = nullptr;
    const PumpLuskInstrumentMethodData kept(record);
    EXPECT_EQ(kept.numGradientLines, 0);
    EXPECT_EQ(kept.gradientLine, nullptr);
    EXPECT_EQ(kept.numEventLines, 0);
    EXPECT_EQ(kept.eventTableLine, nullptr);
}

}  // namespace
}  // namespace pexinserver::testing
