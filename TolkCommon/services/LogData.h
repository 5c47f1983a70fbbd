// The log settings, file names and line counter that every process of the
// suite shares through the named block "DiagnosticLogData", and each
// process's own copy of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "TolkCommon/services/SharedMemory.h"

// The shared block: 184 bytes, little-endian, exchanged whole.
struct DiagnosticLogData {
    int32_t Initialized;  // always 0
    char FileName[80];    // log.txt, zero-terminated; empty when its path does not fit
    char AlarmLog[80];    // alarm.txt, likewise
    uint8_t Id;           // printed in every log.txt line; always 1
    uint8_t Padding[3];
    uint32_t Line;    // the number the next numbered line receives
    int32_t Level;    // the `Log` setting
    int32_t MaxSize;  // kilobytes: a larger file is trimmed (`LogMaxKB`)
    int32_t MinSize;  // kilobytes: what a trimmed file keeps (`LogMinKB`)
};
static_assert(sizeof(DiagnosticLogData) == 184);
static_assert(offsetof(DiagnosticLogData, AlarmLog) == 84);
static_assert(offsetof(DiagnosticLogData, Id) == 164);
static_assert(offsetof(DiagnosticLogData, Line) == 168);
static_assert(offsetof(DiagnosticLogData, MinSize) == 180);

class LogData : public CSharedMemory {
public:
    // The process's one LogData, made by PrepareLogData; null before.
    static LogData* m_pLogData;

    // Makes m_pLogData when there is none; whether it exists.
    static bool PrepareLogData();
    // Fills `path` with the absolute log folder, creating it when missing:
    // "Log" beside the root folder's "html" folder, or the root folder
    // itself when it has none. An empty root folder names no folder: the
    // path is left empty and nothing is made. Never changes the current
    // directory.
    static std::string& GetLogPath(std::string& path);
    // The log folder of GetLogPath, without making it.
    static std::string LogFolderPath();
    // The file `name` in the log folder `folder`; empty when `folder` is
    // empty (no log folder), so that no line lands elsewhere.
    static std::string FileInLogFolder(const std::string& folder, const char* name);

    // A copy with Level 4, Line 1, Id 1 and empty paths; the shared block is
    // left as it is.
    LogData();

    // Takes the block's mutex (at most 5 s; again at once for the thread
    // that holds it) and, with `refresh`, copies the shared block into this
    // process's copy. Nonzero when obtained.
    int Lock(int refresh);
    // With `store`, copies this process's copy into the shared block; then
    // releases the mutex. Returns 1.
    int Unlock(int store);

    // The process's copy (never the shared bytes).
    int32_t& Initialized() { return m_data.Initialized; }
    char* FileName() { return m_data.FileName; }
    char* AlarmLog() { return m_data.AlarmLog; }
    uint8_t& Id() { return m_data.Id; }
    uint32_t& Line() { return m_data.Line; }
    int32_t& Level() { return m_data.Level; }
    int32_t& MaxSize() { return m_data.MaxSize; }
    int32_t& MinSize() { return m_data.MinSize; }

    // Puts the paths into the copy's path fields; a path that does not fit
    // its 80 bytes with the terminating zero leaves its field empty.
    void SetPaths(const std::string& logPath, const std::string& alarmPath);
    // The line counter as the shared block holds it; call under Lock.
    uint32_t SharedLine() const;

private:
    DiagnosticLogData m_data;
};
