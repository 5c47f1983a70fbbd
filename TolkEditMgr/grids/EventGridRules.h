// What the text of an event row decides, without a grid or a document: the
// kind of an event (which control its Action cell gets, what action is
// valid there and what a new row puts in it), the kind of an action (only
// "Pulse" takes a pulse width in the Parameter column), the messages of a
// refused cell, the sort key of a time cell and where Tab and the arrow keys
// lead in an event grid.
#pragma once

#include <string>

enum class EventKind {
    // "Switch ..." and every text the other kinds do not name.
    Switch = 0,
    SetTemperature = 1,
    SetPrepColumn = 2,
    SpargeOff = 3,
    // "Set Flow ..." (a flow of the Pexin module).
    SetFlow = 4,
};

enum class ActionKind { On = 0, Off = 1, Pulse = 2, Toggle = 3 };

EventKind EventKindOf(const std::string& event);
// Any text other than the four action names is On.
ActionKind ActionKindOf(const std::string& action);
// The action a row gets when its event changes to one its action does not
// fit: "On", "0", "Column 1", empty, "0.00".
std::string DefaultAction(EventKind kind);
// Whether the Action cell of the kind is a drop-down of the action choices
// (choice list 1 for "Set Prep Column", else list 0), a number or read-only.
bool ActionIsChoice(EventKind kind);
bool ActionIsNumber(EventKind kind);
int ActionChoiceList(EventKind kind);

// "Invalid parameter for <event> on row <row>." and its two forms with the
// allowed range (whole numbers, or numbers with `precision` decimals in the
// user's format).
std::string InvalidActionMessage(const std::string& event, unsigned row);
std::string InvalidActionMessage(const std::string& event, unsigned row, int minimum, int maximum);
std::string InvalidActionMessage(const std::string& event, unsigned row, int precision,
                                 float minimum, float maximum);
// "<name> on row <row> is not a valid number." with the column's name:
// "Time", "Event Type", "Parameter 1", "Parameter 2".
std::string NotANumberMessage(unsigned column, unsigned row);

// The sort key of a time cell: an empty cell sorts after every time.
std::string TimeSortKey(const std::string& value);

// The keys an event grid moves the current cell by itself.
enum class GridKey { Tab, BackTab, Right, Left };

struct CellPosition {
    unsigned row = 0;
    unsigned column = 0;
    bool operator==(const CellPosition&) const = default;
};

// Where the key moves the current cell of a grid of data columns
// first..last and rows 1..lastRow: Tab and Right to the next column, from
// the last column to the first of the next row; Left and BackTab to the
// previous column, from the first to the last of the row above. At the two
// ends of the grid the cell stays where it is.
CellPosition KeyTarget(GridKey key, CellPosition from, unsigned first, unsigned last,
                       unsigned lastRow);
