// What an event's text decides without a grid: kinds, default actions, the
// messages and where Tab and the arrows lead.
#include "TolkEditMgr/grids/EventGridRules.h"

#include <gtest/gtest.h>

namespace {

// Checks the event rules as plain functions, with no grid or method behind them. An event's text
// is first turned into a kind, and that kind alone decides the default action, the sort of cell
// and the choice list. The other tests pin the exact message texts, the key that sorts rows by
// time, and the cell a key press leads to.
TEST(EventGridRulesTest, EventTextsChooseTheActionCell) {
    // Texts that match no special event fall back to Switch. Matching respects case, so "set
    // temperature" becomes a Switch with "On", whereas "Set Temperature" takes a number starting
    // at "0".
    const struct {
        const char* event;
        EventKind kind;
        const char* action;
        bool choice;
        bool number;
        int list;
    } cases[] = {
        {"Switch 3", EventKind::Switch, "On", true, false, 0},
        {"Set Temperature", EventKind::SetTemperature, "0", false, true, 0},
        {"Set Prep Column", EventKind::SetPrepColumn, "Column 1", true, false, 1},
        {"Sparge Off", EventKind::SpargeOff, "", false, false, 0},
        {"Set Flow B", EventKind::SetFlow, "0.00", false, true, 0},
        {"Inject", EventKind::Switch, "On", true, false, 0},
        {"set temperature", EventKind::Switch, "On", true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        const EventKind kind = EventKindOf(c.event);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(DefaultAction(kind), c.action);
        EXPECT_EQ(ActionIsChoice(kind), c.choice);
        EXPECT_EQ(ActionIsNumber(kind), c.number);
        EXPECT_EQ(ActionChoiceList(kind), c.list);
    }
    EXPECT_EQ(ActionKindOf("Pulse"), ActionKind::Pulse);
    EXPECT_EQ(ActionKindOf("Off"), ActionKind::Off);
    EXPECT_EQ(ActionKindOf("Toggle"), ActionKind::Toggle);
    // Actions respect case as well: what is not recognised, the empty text included, counts as On.
    EXPECT_EQ(ActionKindOf("pulse"), ActionKind::On);
    EXPECT_EQ(ActionKindOf(""), ActionKind::On);
}

TEST(EventGridRulesTest, MessagesAndSortKey) {
    EXPECT_EQ(InvalidActionMessage("Switch 2", 4), "Invalid parameter for Switch 2 on row 4.");
    EXPECT_EQ(InvalidActionMessage("Set Temperature", 2, 5, 80),
              "Invalid parameter for Set Temperature on row 2:\nAllowed range is 5 - 80.");
    // The 2 after the row is the number of decimals for the limits, so 50 is printed as "50.00";
    // the whole-number form above has no such argument.
    EXPECT_EQ(InvalidActionMessage("Set Flow A", 1, 2, 0.0f, 50.0f),
              "Invalid parameter for Set Flow A on row 1:\nAllowed range is 0.00 - 50.00.");
    // The column comes first and the row second; column 1 is named Time.
    EXPECT_EQ(NotANumberMessage(1, 3), "Time on row 3 is not a valid number.");
    EXPECT_EQ(NotANumberMessage(2, 1), "Event Type on row 1 is not a valid number.");
    EXPECT_EQ(NotANumberMessage(3, 1), "Parameter 1 on row 1 is not a valid number.");
    EXPECT_EQ(NotANumberMessage(4, 9), "Parameter 2 on row 9 is not a valid number.");
    // An empty time sorts as the largest float value, which puts it behind ordinary times in
    // ascending order.
    EXPECT_EQ(TimeSortKey(""), "3.402823466e+38F");
    EXPECT_EQ(TimeSortKey("2.5"), "2.5");
}

TEST(EventGridRulesTest, KeysMoveAlongTheRowsAndStopAtTheEnds) {
    // Data columns 1-4, rows 1-5.
    const struct {
        GridKey key;
        CellPosition from;
        CellPosition to;
    } cases[] = {
        {GridKey::Tab, {2, 2}, {2, 3}},     {GridKey::Tab, {2, 4}, {3, 1}},
        {GridKey::Right, {2, 4}, {3, 1}},   {GridKey::Tab, {5, 4}, {5, 4}},
        {GridKey::Left, {3, 1}, {2, 4}},    {GridKey::BackTab, {3, 1}, {2, 4}},
        {GridKey::Left, {3, 3}, {3, 2}},    {GridKey::Left, {1, 1}, {1, 1}},
        {GridKey::BackTab, {1, 1}, {1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from.row) + "," + std::to_string(c.from.column));
        // The last arguments are the first column, the last column and the last row. Positions are
        // row, then column: Tab from {2, 4} wraps to {3, 1}, but at {5, 4} there is no next row
        // and it stays.
        EXPECT_EQ(KeyTarget(c.key, c.from, 1, 4, 5), c.to);
    }
}

}  // namespace
