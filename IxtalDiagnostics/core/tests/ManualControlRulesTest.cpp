// The rules of the manual-control dialogs, from the tables of their
// behaviour: numbers read from fields, clamps, the %A/%B complement, the
// combo items that the pump's records select and the commands each control
// sends.
#include <gtest/gtest.h>

#include "IxtalDiagnostics/core/ManualControlRules.h"

namespace {

using namespace ixtal;
namespace sel = ManualControlSelector;

TEST(ManualControlRulesTest, ReadNumberTakesTheFirstLineUpTo20Characters) {
    struct Case {
        const char* text;
        double value;
    };
    // Text without a number reads as 0, the same as an empty field, so a caller cannot tell the
    // two from a typed zero. In the last case the literal's two pieces join to 21 characters: the
    // first 20 read as 1, while taking in the final 5 would give 15.
    for (const Case& c : {Case{"12.5", 12.5}, Case{"  7", 7}, Case{"abc", 0}, Case{"", 0},
                          Case{"3.5\r\n9", 3.5}, Case{"-4", -4},
                          // The 21st character is not read.
                          Case{"00000000000000000001"
                               "5",
                               1}}) {
        EXPECT_DOUBLE_EQ(ReadNumber(c.text), c.value) << c.text;
    }
}

TEST(ManualControlRulesTest, PercentFieldsComplementEachOther) {
    struct Case {
        double typed;
        std::optional<std::string> self;
        std::string other;
    };
    // The typed field gets a new text only when its value was out of range; the other field gets
    // one in every case. 120 is cut to 100.0 and leaves 0.0, while 33.33 stays as typed and its
    // complement 66.67 is rounded to 66.7. The limits 0 and 100 count as in range.
    for (const Case& c : {Case{120, "100.0", "0.0"}, Case{30, std::nullopt, "70.0"},
                          Case{-5, "0.0", "100.0"}, Case{100, std::nullopt, "0.0"},
                          Case{0, std::nullopt, "100.0"}, Case{33.33, std::nullopt, "66.7"}}) {
        const PercentPair pair = ComplementPercent(c.typed);
        EXPECT_EQ(pair.self, c.self) << c.typed;
        EXPECT_EQ(pair.other, c.other) << c.typed;
    }
}

TEST(ManualControlRulesTest, ClampsRewriteOnlyValuesOutOfRange) {
    // Manual Controls' flow has two decimals, Wet Prime's fields one.
    EXPECT_EQ(ClampedText(200, 0, 150, 2), "150.00");
    EXPECT_EQ(ClampedText(-1, 0, 150, 2), "0.00");
    // A value equal to the limit is in range, so the field keeps the user's own text.
    EXPECT_EQ(ClampedText(150, 0, 150, 2), std::nullopt);
    EXPECT_EQ(ClampedText(200, 0, 150, 1), "150.0");
    EXPECT_EQ(ClampedText(12, 0, 10, 1), "10.0");
    EXPECT_EQ(ClampedText(9.5, 0, 10, 1), std::nullopt);
}

TEST(ManualControlRulesTest, RecordsSelectTheirItemOrTheBlankOne) {
    struct Case {
        int value;
        int vent, onOff, chart;
    };
    // Item 0 is the blank one, so a record's value selects the item one above it while the list
    // has one. Value 2 gives item 3 for the vent and the chart, but blank for the switch, which
    // knows only 0 and 1.
    for (const Case& c : {Case{0, 1, 1, 1}, Case{1, 2, 2, 2}, Case{2, 3, 0, 3}, Case{3, 0, 0, 4},
                          Case{6, 0, 0, 7}, Case{7, 0, 0, 0}, Case{255, 0, 0, 0}}) {
        EXPECT_EQ(VentItem(c.value), c.vent) << c.value;
        EXPECT_EQ(SwitchItem(c.value), c.onOff) << c.value;
        EXPECT_EQ(ChartItem(c.value), c.chart) << c.value;
    }
}

TEST(ManualControlRulesTest, ControlsSendTheirCommandsAndBlankItemsNothing) {
    using C = ManualCommand;
    // The reverse of the item selection: the command carries the item less one, and the blank item
    // yields no command at all, not a value of -1.
    EXPECT_EQ(VentCommand(0), std::nullopt);
    EXPECT_EQ(VentCommand(1), (C{sel::VentValve, 0, 0, 0}));
    EXPECT_EQ(VentCommand(2), (C{sel::VentValve, 1, 0, 0}));
    EXPECT_EQ(VentCommand(3), (C{sel::VentValve, 2, 0, 0}));
    EXPECT_EQ(SwitchCommand(3, 0), std::nullopt);
    // The item's value goes first and the switch number second, the reverse of the argument order:
    // switch 3 with item 1 sends 0, then 3.
    EXPECT_EQ(SwitchCommand(3, 1), (C{sel::Switch, 0, 3, 0}));
    EXPECT_EQ(SwitchCommand(4, 2), (C{sel::Switch, 1, 4, 0}));
    EXPECT_EQ(ChartCommand(2, 0), std::nullopt);
    EXPECT_EQ(ChartCommand(1, 1), (C{sel::ChartOutput, 0, 1, 0}));
    EXPECT_EQ(ChartCommand(2, 7), (C{sel::ChartOutput, 6, 2, 0}));
    // Solvents have no blank item, so both numbers pass unshifted and in order; the two mirrored
    // cases would expose a swap.
    EXPECT_EQ(SolventCommand(2, 1), (C{sel::SolventValve, 2, 1, 0}));
    EXPECT_EQ(SolventCommand(1, 2), (C{sel::SolventValve, 1, 2, 0}));
}

TEST(ManualControlRulesTest, PlungerOpensOnlyVentedAndWithoutError) {
    EXPECT_EQ(PlungerRefusal("CLOSE", "Idle"), "Please move vent valve to vent position");
    // Both conditions fail here, and the vent message wins: the valve is checked before the pump's
    // state.
    EXPECT_EQ(PlungerRefusal("SYSTEM", "Error"), "Please move vent valve to vent position");
    EXPECT_EQ(PlungerRefusal("VENT", "Error"), "Please reset pump");
    EXPECT_EQ(PlungerRefusal("VENT", "Idle"), std::nullopt);
}

}  // namespace
