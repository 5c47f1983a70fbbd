// The texts of the Ixtal pump's codes, shared by the status view and the
// service dialogs, and of the error codes its replies carry.
#pragma once

#include <string>

namespace ixtal {

// 0 "Initializing", 1 "Idle", 2 "Running", 3 "Error", 4 and 5
// "Diagnostic", 6 "Priming"; any other "UNKNOWN".
const char* PumpStateText(int state);
// 0 "VENT", 1 "CLOSE", 2 "SYSTEM"; any other "UNKNOWN".
const char* VentValveText(int position);
// Switches, inputs and buttons: 0 "OFF", 1 "ON"; any other "UNKNOWN".
const char* OnOffText(int value);
// 0 "NONE", 1 "FLOW", 2 "PRESSURE", 3 "COMP A", 4 "COMP B", 5 "FLOW A",
// 6 "FLOW B"; any other "UNKNOWN".
const char* ChartSourceText(int source);

// The text of a reply's error code and whether the code is known; an
// unknown code gives "Unknown error: <code>".
void GetErrorText(int code, std::string& text, bool& known);

}  // namespace ixtal
