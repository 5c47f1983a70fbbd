// The control identifiers of the Ixtal diagnostics program's service
// dialogs (each widget carries its identifier, tolk::SetControlId).
#pragma once

namespace ixtal::ids {

inline constexpr int kDone = 1058;

namespace manual {  // Manual Controls
inline constexpr int kVentValve = 1060;
inline constexpr int kSolventA1 = 1033, kSolventA2 = 1034, kSolventB1 = 1035, kSolventB2 = 1036;
inline constexpr int kFlow = 1026, kPercentA = 1027, kPercentB = 1028;
inline constexpr int kSetFlow = 1083;
inline constexpr int kSwitches[4] = {1061, 1062, 1063, 1064};
inline constexpr int kCharts[2] = {1065, 1066};
}  // namespace manual

namespace plunger {  // Manual Plunger Control
inline constexpr int kPumpA = 1026, kPumpB = 1027, kLeft = 1028, kRight = 1029;
inline constexpr int kForward = 1007, kBack = 1010, kDone = 1011;
}  // namespace plunger

namespace prime {  // Wet Prime
inline constexpr int kSolventA1 = 1033, kSolventA2 = 1034, kSolventB1 = 1035, kSolventB2 = 1036;
inline constexpr int kFlow = 1029, kTime = 1030;
inline constexpr int kPrime = 1059, kCancel = 1058;
}  // namespace prime

namespace leak {  // Leak Test
inline constexpr int kPump = 1091, kHead = 1092, kPressure = 1093, kStart = 1090;
inline constexpr int kStatus = 1098, kLeftHead = 1114, kRightHead = 1115;
inline constexpr int kResults = 1096;
// Label and value of each result row, in the order of LeakTestDisplay.
inline constexpr int kRowLabels[7] = {1103, 1104, 1105, 1101, 1102, 1106, 1107};
inline constexpr int kRowValues[7] = {1100, 1099, 1108, 1109, 1110, 1111, 1112};
inline constexpr int kDone = 1113;
}  // namespace leak

namespace info {  // Life Counters, Pressure Transducers Offsets, System Information
// Power-on time, gradient starts, vent cycles, pump A right, left, volume,
// pump B right, left, volume.
inline constexpr int kLifeCounters[9] = {1007, 1008, 1009, 1004, 1005, 1006, 1010, 1011, 1012};
// Pump A left, A right, B left, B right.
inline constexpr int kOffsets[4] = {1095, 1096, 1097, 1098};
// Serial number, software version, checksum.
inline constexpr int kSystemInfo[3] = {1036, 1037, 1038};
inline constexpr int kSerialNumberEdit = 1025;
}  // namespace info

namespace alarms {  // Instruments Alarm Log
inline constexpr int kText = 1099, kWordpad = 1059;
}  // namespace alarms

}  // namespace ixtal::ids
