// Writing and trimming the log files. Every write takes the shared log
// block's lock, so the lines of all processes stay whole and trims run one
// at a time.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/ipc/SecurityAttributes.h"

// The access of the log's named mutexes, files and folder.
const tolk::SecurityAttributes& LogAttributes();

// The line writer: under the log block's lock (at most 5 s), appends
// `prefix` and the message, cut to 254 bytes and ended by a line feed, to
// the file at `path` (made when missing, and its folder with it). An empty
// path (no log folder) writes nothing. Drops the line on any failure.
void WriteLogLine(const std::string& path, const std::string& prefix, const std::string& message);

// Starts a thread that cuts the file at `path` down to the whole lines of
// its last `MinSize` kilobytes once it is larger than `MaxSize` kilobytes.
void StartLogTrim(const std::string& path, const char* threadName);
// Waits for the trim threads this process started; false when one is still
// running after `timeoutMs`.
bool WaitForLogTrims(uint32_t timeoutMs);

// The local time as "2013-09-26T14:33:11-04:00".
std::string LogTimeStamp();
// The local time as "26-Sep-13 14:33:11".
std::string ShortLogTime();
