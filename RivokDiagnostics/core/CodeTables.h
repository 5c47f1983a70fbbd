// The texts of the Rivok organizer's codes as the diagnostics program shows
// them. A value outside a table shows the table's entry 0.
#pragma once

#include <cstdint>

namespace rivok {

// 0 "Initializing", 1 "Idle", 2 "Running", 3 "Error".
const char* StateText(uint32_t state);
// 0 "-------", 1 "Analytical", 2 "Prep", 3 to 10 "POS3" to "POS10",
// 11 "Not Installed".
const char* AnalyticalPrepText(uint32_t position);
// 0 "-------", 1 "Prep Column 1", 2 "Prep Column 2", 3 to 10 "POS3" to
// "POS10", 11 "Not Installed".
const char* ColumnSelectionText(uint32_t position);
// 0 "OFF", 1 "ON"; any other value "OFF".
const char* SwitchText(uint32_t value);
// 0 "NotInstalled", 1 to 10 "1 Position" to "10 Position", 11
// "Regeneration".
const char* ValveTypeText(uint32_t type);
// 0 "None", 1 "Fatal", 2 "Warning", 3 "Info".
const char* AlarmLevelText(uint32_t level);

}  // namespace rivok
