// The identifiers of the Rivok diagnostics program's windows: the controls
// of form 101 (the widgets' object names are these numbers), the dialogs'
// controls and the commands of menu 128.
#pragma once

namespace rivok::ids {

// Form 101: value fields.
inline constexpr int kAnalyticalPrep = 1047;
inline constexpr int kColumnSelector = 1048;  // never filled
inline constexpr int kColumnSelection = 1049;
inline constexpr int kSwitches[6] = {1043, 1044, 1045, 1046, 1073, 1074};
inline constexpr int kPowerOnTime = 1027;
inline constexpr int kIdentifyTimeout = 1062;  // the edit
inline constexpr int kState = 1012;
inline constexpr int kRunTime = 1013;
inline constexpr int kErrors = 1014;
inline constexpr int kValveTypes[3] = {1032, 1033, 1038};
inline constexpr int kAnalyticalPrepCycles = 1064;
inline constexpr int kAnalyticalPrepErrors = 1065;
inline constexpr int kColumnSelectorCycles = 1068;  // never filled
inline constexpr int kColumnSelectorErrors = 1070;  // never filled
inline constexpr int kRegenerationCycles = 1066;
inline constexpr int kRegenerationErrors = 1067;
inline constexpr int kFirmwareVersion = 1053;
inline constexpr int kChecksum = 1057;
inline constexpr int kIpAddress = 1069;
inline constexpr int kAlarmLevel = 1025;
inline constexpr int kAlarmText = 1026;
inline constexpr int kSerialNumber = 1051;  // hidden

// Form 101: buttons. Toggle/Next in the order of the toggle requests:
// Analytical/Prep, column selector, column selection, switches 1 to 6.
inline constexpr int kToggles[9] = {1015, 1016, 1017, 1018, 1019, 1020, 1021, 1022, 1023};
inline constexpr int kIdentifyStart = 1034;
inline constexpr int kIdentifyStop = 1058;
inline constexpr int kGetAlarmData = 1008;
// The service buttons, hidden until service mode.
inline constexpr int kMethods[3] = {1004, 1028, 1029};
inline constexpr int kStart = 1005;
inline constexpr int kStop = 1006;
inline constexpr int kResetMethod = 1030;
inline constexpr int kServiceButtons[6] = {1004, 1028, 1029, 1005, 1006, 1030};

// Security Check Point dialog (130) and Set Serial Number dialog (133).
inline constexpr int kPasswordEdit = 1060;
inline constexpr int kNewSerialNumberEdit = 1053;

// Menu 128.
inline constexpr int kSetSerialNumber = 32774;
inline constexpr int kAbout = 57664;
inline constexpr int kExit = 57665;

}  // namespace rivok::ids
