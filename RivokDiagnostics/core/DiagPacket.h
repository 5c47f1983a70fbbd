// The packets of the Rivok diagnostics program: its command words over the
// diagnostics packet of the remote library (TolkRemote/DiagnosticsPacket.h),
// each over a 2000-byte buffer of its own.
#pragma once

#include "TolkRemote/DiagnosticsPacket.h"

namespace rivok {

// The command word of each exchange with the organizer. Sends go through
// Remote::SendData with a 25-ms reply delay (the reply is dropped), reads
// through Remote::ReceiveData without delay.
namespace RivokCommand {
inline constexpr int SetSerialNumber = 2;          // send RivokSerialNumberPacket
inline constexpr int ResetMethod = 12;             // send the empty request
inline constexpr int StartMethod = 15;             // send the empty request
inline constexpr int StopMethod = 16;              // send the empty request
inline constexpr int GetAlarmData = 18;            // read RivokAlarmPacket
inline constexpr int GetInstrumentInfo = 20;       // read RivokInfoPacket
inline constexpr int GetStatus = 21;               // read RivokPacket
inline constexpr int LoadMethod = 22;              // send RivokMethodPacket
inline constexpr int IdentifyOn = 40;              // send RivokIdentifyPacket
inline constexpr int IdentifyOff = 41;             // send the empty request
inline constexpr int ToggleAnalyticalPrep = 1000;  // send the empty request
inline constexpr int NextColumn = 1001;            // send the empty request
inline constexpr int Toggle1 = 1002;               // column selection valve
inline constexpr int Toggle2 = 1003;               // Toggle2 to Toggle7: switches 1 to 6
inline constexpr int Toggle7 = 1008;
inline constexpr int GetInfo2 = 1009;            // read RivokInfo2Packet
inline constexpr int GetValveStatistics = 1010;  // read ValveStatisticsPacket
}  // namespace RivokCommand

using DiagPacket = DiagnosticsPacket<2000>;

}  // namespace rivok
