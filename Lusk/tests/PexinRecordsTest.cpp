// The method and status records of the Pexin front end: defaults, row
// limits, the two-pump method's first row and event numbering, and copies.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Lusk/PexinRecords.h"

namespace {

// Each test takes records from their defaults through filling to copying or clearing, with no bus
// or module involved. Order matters within a test: the copy is taken while the record is full, and
// rows added early count toward the limit that later loops fill up to.
TEST(PexinRecords, MethodDefaultsRowLimitAndCopy) {
    Pexin_Method method;
    EXPECT_EQ(method.initialFlow[0], 0.0f);
    EXPECT_EQ(method.highPressureLimit[2], 6000.0f);
    EXPECT_EQ(method.lowPressureLimit[1], 0.0f);
    EXPECT_EQ(method.initialOutputs[3], kOutputUnchanged);
    EXPECT_FALSE(method.eventsEnabled);
    EXPECT_EQ(method.eventCount, 0);

    // Set here so that the check after ClearEvents can tell a kept flag from a reset one.
    method.eventsEnabled = true;
    for (int row = 0; row < Pexin_Method::kMaxEvents; ++row) {
        EXPECT_TRUE(method.AddEventRow(static_cast<float>(row), 3, 1, 0));
    }
    EXPECT_FALSE(method.AddEventRow(20, 3, 1, 0));  // the 16th row
    EXPECT_EQ(method.eventCount, Pexin_Method::kMaxEvents);

    method.flowContribution[1] = "50% of B";
    Pexin_Method copy;
    // Default construction followed by assignment exercises operator=, not the copy constructor.
    copy = method;
    EXPECT_EQ(copy.eventCount, Pexin_Method::kMaxEvents);
    // The loop used the row number as its time, so slot 14, the last of 15, must hold 14.
    EXPECT_EQ(copy.events[14].time, 14.0f);
    EXPECT_EQ(copy.flowContribution[1], "50% of B");

    method.ClearEvents();
    EXPECT_EQ(method.eventCount, 0);
    // Clearing resets the rows as well as the count: this slot held 14 before.
    EXPECT_EQ(method.events[14].time, 0.0f);
    EXPECT_TRUE(method.eventsEnabled);  // stays as it was
    EXPECT_TRUE(method.AddEventRow(1, 7, 0, 2.5f));
}

TEST(PexinRecords, TwoPumpMethodRows) {
    Fennick_Method method;
    EXPECT_EQ(method.GetNumGradientRows(), 0);
    EXPECT_EQ(method.GetInitalFlowA(), 0.0f);
    // Index 49 is the last of 50 rows; unused rows carry curve 1, not 0.
    EXPECT_EQ(method.GetGradientTablePointer()[49].curve, 1);

    // The first row starts the run whatever its time and curve.
    EXPECT_TRUE(method.AddGradientRow(5.0f, 4.0f, 75, 25, 6));
    EXPECT_TRUE(method.AddGradientRow(10.0f, 2.0f, 50, 50, 6));
    // This pointer is read again after Clear(), so the table must stay in place while rows are
    // added and cleared.
    const trovGradient* rows = method.GetGradientTablePointer();
    EXPECT_EQ(rows[0].time, 0.0f);
    EXPECT_EQ(rows[0].curve, 1);
    EXPECT_EQ(rows[1].time, 10.0f);
    EXPECT_EQ(rows[1].curve, 6);
    EXPECT_EQ(rows[1].percentC, 0.0f);
    // The first row also sets the initial flows: 75% of 4.0 is 3.0 for A, and 25% is 1.0 for B.
    EXPECT_FLOAT_EQ(method.GetInitalFlowA(), 3.0f);
    EXPECT_FLOAT_EQ(method.GetInitalFlowB(), 1.0f);

    // Output 1 is held as target 3, which goes out as "T1".
    EXPECT_TRUE(method.AddEventRow(1.0f, 1, 1, 0));
    EXPECT_EQ(method.GetEventTablePointer()[0].target, 3);

    // Two gradient rows are already stored, so filling starts at 2; the event loop below starts at
    // 1 for its single row.
    for (int row = 2; row < Fennick_Method::kMaxRows; ++row) {
        EXPECT_TRUE(method.AddGradientRow(static_cast<float>(row), 1, 100, 0, 6));
    }
    for (int row = 1; row < Fennick_Method::kMaxRows; ++row) {
        EXPECT_TRUE(method.AddEventRow(static_cast<float>(row), 2, 0, 0));
    }
    EXPECT_FALSE(method.AddGradientRow(60, 1, 100, 0, 6));  // the 51st rows
    EXPECT_FALSE(method.AddEventRow(60, 1, 0, 0));
    EXPECT_EQ(method.GetNumGradientRows(), Fennick_Method::kMaxRows);
    EXPECT_EQ(method.GetNumEventRows(), Fennick_Method::kMaxRows);

    method.Clear();
    EXPECT_EQ(method.GetNumGradientRows(), 0);
    EXPECT_EQ(method.GetNumEventRows(), 0);
    // Row 1 held curve 6 and time 10, so Clear() must restore the row defaults too.
    EXPECT_EQ(rows[1].curve, 1);
    EXPECT_EQ(rows[1].time, 0.0f);
}

TEST(PexinRecords, StatusDefaultsAndCopies) {
    Pexin_Status pexin;
    EXPECT_STREQ(pexin.text, "0");
    EXPECT_EQ(pexin.state, 2);
    EXPECT_FALSE(pexin.error);
    Fennick_Status fennick;
    EXPECT_STREQ(fennick.text, "0");
    EXPECT_EQ(fennick.state, 0);
    EXPECT_EQ(fennick.percentA, 100.0f);
    EXPECT_EQ(fennick.percentB, 0.0f);

    // A text that fills its field without a NUL is copied cut to 24.
    Pexin_Status full;
    std::memset(full.text, 'x', sizeof full.text);
    full.flow[2] = 1.5f;
    full.outputs[3] = 1;
    pexin = full;
    // std::string stops at the first NUL, so equality also shows that the copy is terminated after
    // 24 characters.
    EXPECT_EQ(std::string(pexin.text), std::string(24, 'x'));
    EXPECT_EQ(pexin.flow[2], 1.5f);
    EXPECT_EQ(pexin.outputs[3], 1);

    Fennick_Status running;
    std::memset(running.text, 'y', sizeof running.text);
    running.state = 1;
    running.percentA = 60;
    // This goes through the copy constructor, where the Pexin_Status case used assignment.
    const Fennick_Status copy(running);
    EXPECT_EQ(std::string(copy.text), std::string(24, 'y'));
    EXPECT_EQ(copy.state, 1);
    EXPECT_EQ(copy.percentA, 60.0f);
}

}  // namespace
