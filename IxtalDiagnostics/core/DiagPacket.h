// The packets of the Ixtal diagnostics program: its command words and manual
// control selectors over the diagnostics packet of the remote library
// (TolkRemote/DiagnosticsPacket.h), each over a 10000-byte buffer of its own.
#pragma once

#include "TolkRemote/DiagnosticsPacket.h"

namespace ixtal {

// The command word of each exchange with the pump.
namespace IxtalCommand {
inline constexpr int SetSerialNumber = 2;      // send SerialNumberPacket
inline constexpr int ResetPump = 3;            // send, no payload
inline constexpr int GetSystemInfo = 6;        // read SystemInfoPacket
inline constexpr int GetPrimeParameters = 20;  // read PrimeParametersPacket
inline constexpr int GetStatus = 21;           // read PumpStatusPacket
inline constexpr int IdentifyOn = 40;          // send IdentifyPacket
inline constexpr int IdentifyOff = 41;         // send, no payload
inline constexpr int ManualControl = 1000;     // send ManualControlPacket
inline constexpr int GetPumpDetail = 1001;     // read PumpDetailPacket
inline constexpr int GetLeakTestProgress = 1002;
inline constexpr int GetLeakTestResult = 1003;
inline constexpr int GetLifeCounters = 1004;
inline constexpr int GetPressureOffsets = 1007;
}  // namespace IxtalCommand

// The first field of a ManualControlPacket; the three values that follow
// are floats.
namespace ManualControlSelector {
inline constexpr int SetFlow = 1;         // flow mL/min, %A, %B
inline constexpr int VentValve = 2;       // 0 vent, 1 closed, 2 system
inline constexpr int SolventValve = 3;    // solvent 1 or 2; pump 1 = A, 2 = B
inline constexpr int Switch = 4;          // 0 off, 1 on; switch 1 to 4
inline constexpr int SealWash = 6;        // 1 on, 0 off
inline constexpr int ChartOutput = 7;     // source 0 to 6; output 1 or 2
inline constexpr int LeakTest = 8;        // psi; head 1 left, 0 right; pump 1 A, 2 B
inline constexpr int Plunger = 9;         // 1 forward, 2 back; pump; head
inline constexpr int PrimeFlowTime = 10;  // prime flow mL/min, prime time min
inline constexpr int PrimeStartStop = 11;
}  // namespace ManualControlSelector

using DiagPacket = DiagnosticsPacket<Streamable::kBufferSize>;

}  // namespace ixtal
