/*
 * Turns numeric codes into display texts. Consecutive codes index an array through one
 * bounds-checked helper, while the scattered error codes are searched in a list. Either way an
 * unlisted number gets a fallback text, so callers always have something to show.
 */
#include "IxtalDiagnostics/core/CodeTables.h"

#include <array>

#include "Platform/text/Format.h"

namespace ixtal {

namespace {

constexpr const char* kUnknown = "UNKNOWN";

// N is deduced from the table, so the bound follows its size: with 7 entries, 6 is the last valid
// value and 7 gives the fallback. Negative values are refused before the cast to unsigned.
template <size_t N>
const char* Lookup(const std::array<const char*, N>& table, int value) {
    return value >= 0 && static_cast<size_t>(value) < N ? table[value] : kUnknown;
}

struct ErrorEntry {
    int code;
    const char* text;
};

constexpr ErrorEntry kErrors[] = {
    {1000, "Stream error"},
    {1011, "Unknown command"},
    {1012, "Unrecognized flash"},
    {1015, "Header was not received before first record"},
    {1016, "Previous load not completed, try cycling power."},
    {1034, "Error writing or erasing flash"},
    {27971, "Cmdmon is currently running"},
};

}  // namespace

const char* PumpStateText(int state) {
    // The position is the code, so entries must not be reordered or removed.
    static constexpr std::array<const char*, 7> kStates = {
        "Initializing", "Idle", "Running", "Error", "Diagnostic", "Diagnostic", "Priming"};
    return Lookup(kStates, state);
}

const char* VentValveText(int position) {
    static constexpr std::array<const char*, 3> kPositions = {"VENT", "CLOSE", "SYSTEM"};
    return Lookup(kPositions, position);
}

const char* OnOffText(int value) {
    static constexpr std::array<const char*, 2> kValues = {"OFF", "ON"};
    return Lookup(kValues, value);
}

const char* ChartSourceText(int source) {
    static constexpr std::array<const char*, 7> kSources = {
        "NONE", "FLOW", "PRESSURE", "COMP A", "COMP B", "FLOW A", "FLOW B"};
    return Lookup(kSources, source);
}

// Sets both outputs on every path; the first matching entry wins.
void GetErrorText(int code, std::string& text, bool& known) {
    for (const ErrorEntry& entry : kErrors) {
        if (entry.code == code) {
            text = entry.text;
            known = true;
            return;
        }
    }
    // Keeps the number visible, for example "Unknown error: 1013".
    text = tolk::Format("Unknown error: %d", code);
    known = false;
}

}  // namespace ixtal
