// The rules of the manual-control dialogs apart from their widgets: how a
// typed number is read, which fields are rewritten into range, how %A and %B
// complement each other, which combo item the pump's last status or detail
// record selects, and which ManualControl command each control's change
// sends (none for a blank item).
#pragma once

#include <optional>
#include <string>

#include "IxtalDiagnostics/core/DiagPackets.h"

namespace ixtal {

// A ManualControl request: the selector and its three values.
struct ManualCommand {
    int selector = 0;
    float value1 = 0;
    float value2 = 0;
    float value3 = 0;
    bool operator==(const ManualCommand&) const = default;
};

// The number in an edit field's text: its first line, at most 20 characters,
// read as a decimal number; 0 for text that is no number.
double ReadNumber(const std::string& text);

// A field's value kept within [low, high]: the rewritten text ("%.*f" with
// `decimals`) when it was outside, none when it stays as typed.
std::optional<std::string> ClampedText(double value, double low, double high, int decimals);

// A typed %A (or %B): the rewrite of the field itself when it was out of
// 0 to 100, and the other field's text, both "%.1f".
struct PercentPair {
    std::optional<std::string> self;
    std::string other;
};
PercentPair ComplementPercent(double value);

// Manual Controls' combo boxes: item 0 is blank, the others follow the
// code tables ("VENT", "CLOSED", "SYSTEM"; "OFF", "ON"; "NONE" to "FLOW B").
inline constexpr const char* kVentItems[] = {" ", "VENT", "CLOSED", "SYSTEM"};
inline constexpr const char* kSwitchItems[] = {" ", "OFF", "ON"};
inline constexpr const char* kChartItems[] = {" ",      "NONE",   "FLOW",   "PRESSURE",
                                              "COMP A", "COMP B", "FLOW A", "FLOW B"};
// The item a status or detail value selects: the value + 1 when the table
// has it, else the blank item.
int VentItem(int position);
int SwitchItem(int value);
int ChartItem(int source);

// The command of a changed combo or a clicked radio; none for a blank item.
std::optional<ManualCommand> VentCommand(int item);
// `number`: switch 1 to 4.
std::optional<ManualCommand> SwitchCommand(int number, int item);
// `output`: chart output 1 or 2.
std::optional<ManualCommand> ChartCommand(int output, int item);
// `solvent` 1 or 2 of pump 1 (A) or 2 (B).
ManualCommand SolventCommand(int solvent, int pump);

// Why Manual Plunger Control does not open, from the status view's vent
// valve and state texts: the message, or none when it may open.
std::optional<std::string> PlungerRefusal(const std::string& ventValve, const std::string& state);

}  // namespace ixtal
