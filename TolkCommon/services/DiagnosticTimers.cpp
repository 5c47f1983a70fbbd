/*
 * Measures elapsed time and records timings and float buffers for diagnosis. One process-wide
 * stopwatch is started by ResetDiagnosticTime and read by GetDiagnosticTime, which needs that
 * start first and does not stop it, so repeated reads grow from the same start. Both report
 * through DiagnosticLog, while PerformanceLog and DumpDataBuffer write to files of their own in
 * the log folder. The shared state is a few atomics, which the reset hook puts back to their
 * initial values.
 */
#include "TolkCommon/services/DiagnosticTimers.h"

#include <cstdarg>
#include <cstring>
#include <fstream>

#include "Platform/clock/Clock.h"
#include "Platform/files/Files.h"
#include "Platform/paths/Paths.h"
#include "Platform/process/ProcessState.h"
#include "Platform/text/Format.h"
#include "TolkCommon/services/LogData.h"
#include "TolkCommon/services/LogFiles.h"

std::atomic<int32_t> PerfThresholdMsec{-1};

namespace {

// Bits of a float that mark an injection in a data buffer.
constexpr uint32_t kInjectMark = 0xFFFFFFFF;

// The stopwatch: not locked, as two threads that start it overwrite each
// other's start.
std::atomic<bool> g_stopwatchStarted{false};
std::atomic<int64_t> g_stopwatchStartNs{0};

// Seconds of the process's first dump; 0 until then.
std::atomic<int64_t> g_dumpStart{0};

const tolk::ProcessStateReset g_forgetTimers([] {
    PerfThresholdMsec = -1;
    g_stopwatchStarted = false;
    g_stopwatchStartNs = 0;
    g_dumpStart = 0;
});

// The stopwatch divides this count by 1e9, so it relies on Now() ticking in nanoseconds.
int64_t NowNs() {
    return tolk::GetClock().Now().time_since_epoch().count();
}

int64_t WallSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               tolk::GetClock().WallNow().time_since_epoch())
        .count();
}

std::string LogFolder() {
    std::string folder;
    return LogData::GetLogPath(folder);
}

}  // namespace

void ResetDiagnosticTime(const char* name) {
    if (GetDiagnosticLevel() == DiagOff) return;
    // The start is stored before the flag, so a first reader that sees the flag set also finds a
    // start time and not 0.
    g_stopwatchStartNs = NowNs();
    g_stopwatchStarted = true;
    if (name) {
        DiagnosticLog(DiagTiming, "Timer", "Start timer --> (%s)", name);
    } else {
        DiagnosticLog(DiagTiming, "Timer", "Start timer -->");
    }
}

double GetDiagnosticTime(const char* name, DiagnosticLevel level) {
    if (GetDiagnosticLevel() == DiagOff || !g_stopwatchStarted) return 0.0;
    // A difference of 1500000000 ns gives 1.5, logged as "1.500 sec".
    const double elapsed = static_cast<double>(NowNs() - g_stopwatchStartNs) / 1e9;
    if (level != DiagOff) {
        if (name) {
            DiagnosticLog(level, "Timer", "--> (%s) elapsed time = %0.3f sec", name, elapsed);
        } else {
            DiagnosticLog(level, "Timer", "--> elapsed time = %0.3f sec", elapsed);
        }
    }
    return elapsed;
}

void PerformanceLog(const char* category, const char* format, ...) {
    // Both -1 (not read yet) and 0 end here. Any positive value writes; a duration is not compared
    // with the threshold here.
    if (PerfThresholdMsec <= 0 || !format) return;
    va_list args;
    va_start(args, format);
    const std::string message = tolk::FormatV(format, args);
    va_end(args);
    WriteLogLine(LogData::FileInLogFolder(LogFolder(), "perf.log"),
                 tolk::Format("%s [%s] ", ShortLogTime().c_str(), category ? category : ""),
                 message);
}

void DumpDataBuffer(const float* values, int32_t count, const char* name) {
    if (GetDiagnosticLevel() == DiagOff) return;
    const std::string safeName = tolk::SanitizeName(name ? name : "");
    try {
        std::string text;
        int64_t start = 0;
        // Only the first dump finds 0 and stores its time; later exchanges fail and keep it. After
        // a first dump at 1000 s, one at 1075 s prints [000075].
        g_dumpStart.compare_exchange_strong(start, WallSeconds());
        const auto since = static_cast<int>(WallSeconds() - g_dumpStart);
        for (int32_t i = 0; values && i < count; ++i) {
            uint32_t bits;
            // The bits are compared rather than the float, because all ones is a NaN, which equals
            // nothing, not even itself.
            std::memcpy(&bits, &values[i], sizeof bits);
            if (bits == kInjectMark) text += "\nINJECT\n";
            text += tolk::Format("[%06d] %.3f : 0x%08x\r\n", since, values[i], bits);
        }
        const std::string path =
            LogData::FileInLogFolder(LogFolder(), (safeName + "Data.txt").c_str());
        if (path.empty()) return;  // no log folder
        if (!tolk::AppendToFile(path, text, LogAttributes())) {
            DiagnosticLog(DiagDebug, "Exception", "File exception in %s", safeName.c_str());
        }
    } catch (const std::exception&) {
        DiagnosticLog(DiagDebug, "Exception", "Exception in %s", safeName.c_str());
    }
}
