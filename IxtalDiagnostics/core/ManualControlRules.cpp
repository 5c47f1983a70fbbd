/*
 * Turns typed text and pump codes into field texts, combo items and ManualControl commands,
 * without keeping any state. Codes and combo items differ by one because item 0 is blank: the item
 * functions add one to a code, and the combo commands take it off again. A blank item, or a field
 * that needs no rewrite, gives an empty optional.
 */
#include "IxtalDiagnostics/core/ManualControlRules.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "Platform/text/Format.h"

namespace ixtal {

namespace {

constexpr size_t kNumberChars = 20;

// With the three switch items, codes 0 and 1 give items 1 and 2; code 2 or a negative code gives
// the blank item 0.
template <typename Items>
int TableItem(int value, const Items& items) {
    return value >= 0 && value + 1 < static_cast<int>(std::size(items)) ? value + 1 : 0;
}

}  // namespace

double ReadNumber(const std::string& text) {
    std::string line = text.substr(0, text.find_first_of("\r\n"));
    line.resize(std::min(line.size(), kNumberChars));
    // strtod stops at the first character that does not fit, so "12.5 psi" reads as 12.5.
    return std::strtod(line.c_str(), nullptr);
}

std::optional<std::string> ClampedText(double value, double low, double high, int decimals) {
    if (value > high) return tolk::Format("%.*f", decimals, high);
    if (value < low) return tolk::Format("%.*f", decimals, low);
    return std::nullopt;
}

PercentPair ComplementPercent(double value) {
    PercentPair pair;
    pair.self = ClampedText(value, 0, 100, 1);
    // The other field is computed from the clamped value, so a typed 130 gives "100.0" and "0.0",
    // not a negative share.
    const double kept = value > 100 ? 100 : value < 0 ? 0 : value;
    pair.other = tolk::Format("%.1f", 100 - kept);
    return pair;
}

int VentItem(int position) {
    return TableItem(position, kVentItems);
}

int SwitchItem(int value) {
    return TableItem(value, kSwitchItems);
}

int ChartItem(int source) {
    return TableItem(source, kChartItems);
}

std::optional<ManualCommand> VentCommand(int item) {
    if (item < 1 || item >= static_cast<int>(std::size(kVentItems))) return std::nullopt;
    return ManualCommand{ManualControlSelector::VentValve, static_cast<float>(item - 1), 0, 0};
}

std::optional<ManualCommand> SwitchCommand(int number, int item) {
    if (item < 1 || item >= static_cast<int>(std::size(kSwitchItems))) return std::nullopt;
    return ManualCommand{ManualControlSelector::Switch, static_cast<float>(item - 1),
                         static_cast<float>(number), 0};
}

std::optional<ManualCommand> ChartCommand(int output, int item) {
    if (item < 1 || item >= static_cast<int>(std::size(kChartItems))) return std::nullopt;
    return ManualCommand{ManualControlSelector::ChartOutput, static_cast<float>(item - 1),
                         static_cast<float>(output), 0};
}

ManualCommand SolventCommand(int solvent, int pump) {
    return {ManualControlSelector::SolventValve, static_cast<float>(solvent),
            static_cast<float>(pump), 0};
}

std::optional<std::string> PlungerRefusal(const std::string& ventValve, const std::string& state) {
    // The vent valve is tested first, so a pump in error outside the vent position gets the vent
    // message.
    if (ventValve != "VENT") return "Please move vent valve to vent position";
    if (state == "Error") return "Please reset pump";
    return std::nullopt;
}

}  // namespace ixtal
