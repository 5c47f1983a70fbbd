// The identifiers of the Ixtal diagnostics program's windows: the controls
// of the status form (the widgets' object names are these numbers) and the
// commands of the main menu.
#pragma once

namespace ixtal::ids {

// Status form: the value fields.
inline constexpr int kSerialNumber = 1036;
inline constexpr int kState = 1035;
inline constexpr int kRemoteAlarms = 1037;
inline constexpr int kVentValve = 1031;
inline constexpr int kRunTime = 1030;
inline constexpr int kCompositionA = 1028;
inline constexpr int kCompositionB = 1029;
inline constexpr int kFlow = 1026;
inline constexpr int kPressure = 1027;
inline constexpr int kSolventA = 1033;
inline constexpr int kSolventB = 1034;
inline constexpr int kSwitches[4] = {1043, 1044, 1045, 1046};
inline constexpr int kInputs[4] = {1051, 1052, 1053, 1054};
inline constexpr int kButtons[2] = {1073, 1074};
inline constexpr int kChartA = 1070;
inline constexpr int kChartB = 1066;
inline constexpr int kPumpALeft = 1071;
inline constexpr int kPumpARight = 1072;
inline constexpr int kPumpBLeft = 1077;
inline constexpr int kPumpBRight = 1078;
inline constexpr int kRippleA = 1079;
inline constexpr int kRippleB = 1069;
inline constexpr int kActiveLocks = 1087;
inline constexpr int kWaitingLocks = 1089;
inline constexpr int kLockName = 1102;
inline constexpr int kStatusLine = 1103;
// Status form: the buttons.
inline constexpr int kShowDetails = 1062;
inline constexpr int kDisablePool = 1107;

// Menu 128.
inline constexpr int kPumpCommands[4] = {32789, 32790, 32798, 32799};
inline constexpr int kIdentify = 32793;
inline constexpr int kAlarmsLog = 32797;
inline constexpr int kExit = 57665;
inline constexpr int kStatusBar = 59393;
inline constexpr int kManualControls = 32771;
inline constexpr int kLeakTest = 32772;
inline constexpr int kLifeCounters = 32773;
inline constexpr int kPlungerControl = 32781;
inline constexpr int kPressureOffsets = 32795;
inline constexpr int kSealWashPrime = 32784;
inline constexpr int kWetPrime = 32788;
inline constexpr int kResetPump = 32783;
inline constexpr int kSetSerialNumber = 32796;
inline constexpr int kSystemInformation = 32776;
inline constexpr int kAbout = 57664;

}  // namespace ixtal::ids
