// The check of a system gradient against the Pexin flows: the worked rows of
// the mobile-phase page (shares rounded to one decimal, the tolerances of
// 0.005 mL/min and 0.05 %B, the four messages) and the pump's own values.
#include "TolkEditMgr/pages/SystemGradient.h"

#include <gtest/gtest.h>

namespace {

struct GradientCheckCase {
    const char* what;
    float pexinA;
    float pexinB;
    std::vector<GradientPoint> rows;
    const char* message;  // empty: passes
    std::size_t failedRow;
};

TEST(SystemGradientTest, RowsPassOrFailWithTheirMessage) {
    const GradientCheckCase cases[] = {
        {"2 into A, 3 into B: %B 30.0 to 80.0", 2, 3, {{0, 10, 50, 0}}, "", 0},
        {"the system flow below what Pexin adds",
         2,
         3,
         {{0, 4, 50, 0}},
         "System flow must be at least 5.00 ml/min",
         0},
        {"5 and 5 into 10: only 50.0", 5, 5, {{0, 10, 60, 0}}, "%B must be 50.0%", 0},
        {"50.04 lies within the tolerance", 5, 5, {{0, 10, 50.04f, 0}}, "", 0},
        {"below the lowest %B", 0, 3, {{0, 10, 20, 0}}, "%B must be between 30.0% and 100.0%", 0},
        {"no flow before the last row",
         0,
         0,
         {{0, 0, 50, 0}, {5, 10, 50, 1}},
         "System flow of 0.00 ml/min can only be the last row of gradient table",
         0},
        {"no flow in the last row", 2, 3, {{0, 10, 50, 0}, {5, 0, 50, 1}}, "", 0},
        {"without Pexin: a flow below 0.005 before the last row",
         0,
         0,
         {{0, 0.004f, 50, 0}, {1, 1, 50, 1}},
         "System flow of 0.00 ml/min can only be the last row of gradient table",
         0},
        {"without Pexin: 100.05 passes", 0, 0, {{0, 1, 100.05f, 0}}, "", 0},
        {"without Pexin: 100.06 is refused",
         0,
         0,
         {{0, 1, 50, 0}, {1, 1, 100.06f, 1}},
         "%B must be between 0.0% and 100.0%",
         1},
        {"a Pexin flow of 0.05 into B does not raise the lowest %B",
         0,
         0.05f,
         {{0, 10, 0, 0}},
         "",
         0},
    };
    for (const GradientCheckCase& c : cases) {
        SCOPED_TRACE(c.what);
        const SystemGradientCheck check = CheckSystemGradient(c.rows, c.pexinA, c.pexinB);
        EXPECT_EQ(check.passed, std::string(c.message).empty());
        EXPECT_EQ(check.message, c.message);
        if (!check.passed) {
            EXPECT_EQ(check.failedRow, c.failedRow);
            EXPECT_EQ(check.pumpRows.size(), c.failedRow);
        }
    }
}

TEST(SystemGradientTest, PumpRowsAreWhatThePumpAloneDelivers) {
    const SystemGradientCheck check =
        CheckSystemGradient({{0, 10, 50, 0}, {2, 8, 75, 3}, {5, 0, 60, 0}}, 2, 3);
    ASSERT_TRUE(check.passed);
    ASSERT_EQ(check.pumpRows.size(), 3u);
    EXPECT_FLOAT_EQ(check.pumpRows[0].flow, 5);
    EXPECT_FLOAT_EQ(check.pumpRows[0].compositionB, 40);
    EXPECT_FLOAT_EQ(check.pumpRows[1].time, 2);
    EXPECT_FLOAT_EQ(check.pumpRows[1].flow, 3);
    EXPECT_FLOAT_EQ(check.pumpRows[1].compositionB, 100);  // (6 - 3) / 3
    EXPECT_EQ(check.pumpRows[1].curve, 3);
    // The last row without flow: pump flow 0 with the system's %B.
    EXPECT_FLOAT_EQ(check.pumpRows[2].flow, 0);
    EXPECT_FLOAT_EQ(check.pumpRows[2].compositionB, 60);
    // A Pexin flow of 0.05 or less still lowers the pump flow.
    const SystemGradientCheck small = CheckSystemGradient({{0, 10, 0, 0}}, 0, 0.05f);
    ASSERT_TRUE(small.passed);
    EXPECT_NEAR(small.pumpRows[0].flow, 9.95, 1e-5);
    EXPECT_FLOAT_EQ(small.pumpRows[0].compositionB, 0);  // below 0.05 becomes 0
}

}  // namespace
