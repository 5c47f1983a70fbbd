/*
 * Turns event and action texts into kinds by comparing their spelling, and derives from the kind
 * which control, default action and choice list a row uses. The message functions only format what
 * they are given, and KeyTarget works purely on cell positions. No function here keeps state, so
 * the calls can come in any order.
 */
#include "TolkEditMgr/grids/EventGridRules.h"

#include <cstdio>

#include "TolkCommon/xml/NumberText.h"

namespace {

// Searching backwards from position 0 can match only at the very start, so the rest of the text is
// not scanned.
bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

}  // namespace

// The comparison is case-sensitive. "Switch" and "Set Flow" match as prefixes, so "Switch 1" is a
// Switch; the other names must match exactly.
EventKind EventKindOf(const std::string& event) {
    if (StartsWith(event, "Switch")) return EventKind::Switch;
    if (event == "Set Temperature") return EventKind::SetTemperature;
    if (event == "Set Prep Column") return EventKind::SetPrepColumn;
    if (event == "Sparge Off") return EventKind::SpargeOff;
    if (StartsWith(event, "Set Flow")) return EventKind::SetFlow;
    return EventKind::Switch;
}

// Case counts here too: "pulse" is taken as On.
ActionKind ActionKindOf(const std::string& action) {
    if (action == "Off") return ActionKind::Off;
    if (action == "Pulse") return ActionKind::Pulse;
    if (action == "Toggle") return ActionKind::Toggle;
    return ActionKind::On;
}

std::string DefaultAction(EventKind kind) {
    switch (kind) {
        case EventKind::SetTemperature:
            return "0";
        case EventKind::SetPrepColumn:
            return "Column 1";
        case EventKind::SpargeOff:
            return "";
        case EventKind::SetFlow:
            return "0.00";
        case EventKind::Switch:
            break;
    }
    return "On";
}

bool ActionIsChoice(EventKind kind) {
    return kind == EventKind::Switch || kind == EventKind::SetPrepColumn;
}

bool ActionIsNumber(EventKind kind) {
    return kind == EventKind::SetTemperature || kind == EventKind::SetFlow;
}

int ActionChoiceList(EventKind kind) {
    return kind == EventKind::SetPrepColumn ? 1 : 0;
}

std::string InvalidActionMessage(const std::string& event, unsigned row) {
    return tolk::FormatForUser("Invalid parameter for %s on row %u.", event.c_str(), row);
}

std::string InvalidActionMessage(const std::string& event, unsigned row, int minimum, int maximum) {
    return tolk::FormatForUser("Invalid parameter for %s on row %u:\nAllowed range is %d - %d.",
                               event.c_str(), row, minimum, maximum);
}

std::string InvalidActionMessage(const std::string& event, unsigned row, int precision,
                                 float minimum, float maximum) {
    // Each %.*f takes the precision ahead of its number, so it is passed twice. Precision 2 writes
    // a minimum of 0 with two decimals.
    return tolk::FormatForUser("Invalid parameter for %s on row %u:\nAllowed range is %.*f - %.*f.",
                               event.c_str(), row, precision, double(minimum), precision,
                               double(maximum));
}

std::string NotANumberMessage(unsigned column, unsigned row) {
    // Columns count from 1, so entry 0 is a filler; a column above 4 gets an empty name.
    static const char* const kNames[] = {"", "Time", "Event Type", "Parameter 1", "Parameter 2"};
    const char* name = column < 5 ? kNames[column] : "";
    return tolk::FormatForUser("%s on row %u is not a valid number.", name, row);
}

std::string TimeSortKey(const std::string& value) {
    // The largest float value, written as text because the sort keys are strings.
    return value.empty() ? "3.402823466e+38F" : value;
}

// With columns 1 to 4 and lastRow 3, Tab from row 2, column 4 leads to row 3, column 1, and Left
// from there leads back. Tab from row 3, column 4 changes nothing.
CellPosition KeyTarget(GridKey key, CellPosition from, unsigned first, unsigned last,
                       unsigned lastRow) {
    CellPosition to = from;
    if (key == GridKey::Tab || key == GridKey::Right) {
        if (from.column < last) {
            to.column = from.column + 1;
        } else if (from.row < lastRow) {
            to = {from.row + 1, first};
        }
    } else if (from.column > first) {
        to.column = from.column - 1;
    } else if (from.row > 1) {
        to = {from.row - 1, last};
    }
    return to;
}
