// The one diagnostic log of the suite. Every process writes into the same
// files of the log folder: "log.txt" (numbered lines of every level up to
// the registry value `Log`), and "alarm.txt" and "SystemLog.txt" (service
// entries). A call never fails towards its caller: what cannot be written is
// dropped.
#pragma once

#include <cstdint>

// The level of a log call and of the registry value `Log`.
enum DiagnosticLevel : int32_t {
    DiagServiceEntry = -2,  // service entry, written only while logging is on
    DiagServiceAlarm = -1,  // service entry, written to alarm.txt and SystemLog.txt always
    DiagOff = 0,            // as `Log`: logging off; as a call's level: nothing written
    DiagError = 1,          // errors, exceptions, lock time-outs
    DiagEvent = 2,          // state changes and recoverable errors
    DiagTiming = 3,         // stopwatch and trigger events
    DiagDebug = 4,          // debug detail
};

// Writes one entry: the printf-style message under the caller's category
// ("Exception", "Timer", a module name).
void DiagnosticLog(DiagnosticLevel level, const char* category, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The shared `Log` setting; 0 when the shared settings cannot be reached.
DiagnosticLevel GetDiagnosticLevel();
// Sets the shared level for every process until one of them starts
// logging anew; returns the level it replaced (0 when unreachable).
DiagnosticLevel SetDiagnosticLevel(DiagnosticLevel level);

// Logs "XML:" and then the UTF-16 text in pieces of at most 102 bytes, each
// piece ending at an end tag where it can.
void DiagnosticLogXml(DiagnosticLevel level, const char* category, const char16_t* xml);

// Names a thread for debugging; does nothing.
void SetThreadName(uint32_t threadId, const char* name);
