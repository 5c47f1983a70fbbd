/*
 * Turns the numeric codes the organizer reports into fixed display texts. Each function keeps a
 * constexpr table indexed by the code and hands it to one shared lookup, so the range check sits
 * in a single place. The returned pointers refer to string literals, so a caller may keep them and
 * need not free them.
 */
#include "RivokDiagnostics/core/CodeTables.h"

#include <array>
#include <cstddef>

namespace rivok {

namespace {

template <size_t N>
const char* Lookup(const std::array<const char*, N>& table, uint32_t value) {
    // The table's own length is the limit, so adding an entry widens the accepted range by itself.
    // As value is unsigned, one comparison is enough: AnalyticalPrepText(12) fails 12 < 12 and
    // gives "-------". Entry 0 therefore has to stay a text that suits an unknown code.
    return value < N ? table[value] : table[0];
}

}  // namespace

const char* StateText(uint32_t state) {
    static constexpr std::array<const char*, 4> kStates = {"Initializing", "Idle", "Running",
                                                           "Error"};
    return Lookup(kStates, state);
}

const char* AnalyticalPrepText(uint32_t position) {
    static constexpr std::array<const char*, 12> kPositions = {
        "-------", "Analytical", "Prep", "POS3", "POS4",  "POS5",
        "POS6",    "POS7",       "POS8", "POS9", "POS10", "Not Installed"};
    return Lookup(kPositions, position);
}

const char* ColumnSelectionText(uint32_t position) {
    static constexpr std::array<const char*, 12> kPositions = {
        "-------", "Prep Column 1", "Prep Column 2", "POS3", "POS4",  "POS5",
        "POS6",    "POS7",          "POS8",          "POS9", "POS10", "Not Installed"};
    return Lookup(kPositions, position);
}

const char* SwitchText(uint32_t value) {
    static constexpr std::array<const char*, 2> kValues = {"OFF", "ON"};
    return Lookup(kValues, value);
}

const char* ValveTypeText(uint32_t type) {
    static constexpr std::array<const char*, 12> kTypes = {
        "NotInstalled", "1 Position", "2 Position", "3 Position", "4 Position",  "5 Position",
        "6 Position",   "7 Position", "8 Position", "9 Position", "10 Position", "Regeneration"};
    return Lookup(kTypes, type);
}

const char* AlarmLevelText(uint32_t level) {
    static constexpr std::array<const char*, 4> kLevels = {"None", "Fatal", "Warning", "Info"};
    return Lookup(kLevels, level);
}

}  // namespace rivok
