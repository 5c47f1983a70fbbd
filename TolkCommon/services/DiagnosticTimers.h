// Diagnostic aids beside the log: a process-wide stopwatch, the
// performance log "perf.log" of the servers' method timers, and a dump of
// float buffers into text files of the log folder.
#pragma once

#include <atomic>
#include <cstdint>

#include "TolkCommon/services/DiagnosticLog.h"

// The method timers' threshold in milliseconds, read from the registry
// value `PerfThresholdMsec` by the servers: -1 until read, 0 timing off, 1
// every call, more a threshold. PerformanceLog writes while it is above 0.
extern std::atomic<int32_t> PerfThresholdMsec;

// Starts the process's one stopwatch (whatever the name) and logs it at
// level 3; nothing while logging is off.
void ResetDiagnosticTime(const char* name);
// The seconds since the stopwatch started, logged at `level` unless it is 0;
// 0.0 while logging is off or before the stopwatch was started.
double GetDiagnosticTime(const char* name, DiagnosticLevel level);

// Writes the printf-style line into "perf.log" of the log folder, whatever
// the log level.
void PerformanceLog(const char* category, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Appends the values to "<name>Data.txt" in the log folder, one line each
// with the seconds since the process's first dump; the name loses
// separators and "..". An all-ones value is marked by an "INJECT" line.
// Nothing while logging is off.
void DumpDataBuffer(const float* values, int32_t count, const char* name);
