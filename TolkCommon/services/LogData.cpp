/*
 * Holds the process's copy of the shared log settings and works out where the log folder is.
 * PrepareLogData makes the one instance on demand under g_prepareLock. Work on the settings is
 * then bracketed by Lock and Unlock, whose flags decide whether the shared block is copied in at
 * the start and the local copy written out at the end. The folder functions are static and need no
 * instance.
 */
#include "TolkCommon/services/LogData.h"

#include <cstring>
#include <filesystem>
#include <mutex>

#include "Platform/files/Files.h"
#include "Platform/paths/Paths.h"
#include "Platform/process/ProcessState.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/LogFiles.h"
#include "TolkCommon/services/ModelAndRootFolder.h"

LogData* LogData::m_pLogData = nullptr;

namespace {

std::mutex g_prepareLock;

// The block goes once its trims have ended; the next call makes it anew.
const tolk::ProcessStateReset g_forgetBlock([] {
    WaitForLogTrims(tolk::kInfinite);
    std::lock_guard lock(g_prepareLock);
    delete LogData::m_pLogData;
    LogData::m_pLogData = nullptr;
});

// A process that ends lets go of the block, so that the last one to end
// removes it; threads that still log keep using it.
struct LetGoOfTheBlockAtEnd {
    ~LetGoOfTheBlockAtEnd() {
        std::lock_guard lock(g_prepareLock);
        // The object is not deleted here, as other threads may still hold the pointer.
        if (LogData::m_pLogData) LogData::m_pLogData->LetGo();
    }
} const g_letGoOfTheBlockAtEnd;

}  // namespace

bool LogData::PrepareLogData() {
    std::lock_guard lock(g_prepareLock);
    if (!m_pLogData) {
        auto made = std::make_unique<LogData>();
        // When the block could not be created, the object is dropped and the pointer stays null,
        // so the next call tries again.
        if (made->IsCreated()) m_pLogData = made.release();  // lives until the process ends
    }
    return m_pLogData != nullptr;
}

std::string LogData::LogFolderPath() {
    std::string root;
    GetRootXMLPath(root);
    if (root.empty()) return {};
    const size_t html = tolk::FindHtmlComponent(root);
    // An "html" at position 0 would leave nothing before "/Log" and name a folder at the top of
    // the file system, so the root folder itself is used then.
    std::string folder =
        html != std::string::npos && html > 0 ? root.substr(0, html) + "/Log" : root;
    std::error_code error;
    auto absolute = std::filesystem::absolute(folder, error);
    return error ? folder : absolute.string();
}

std::string& LogData::GetLogPath(std::string& path) {
    path = LogFolderPath();
    if (!path.empty()) tolk::EnsureFolder(path, LogAttributes());
    return path;
}

std::string LogData::FileInLogFolder(const std::string& folder, const char* name) {
    return folder.empty() ? std::string() : tolk::JoinPath(folder, name);
}

LogData::LogData() : CSharedMemory(sizeof(DiagnosticLogData), "DiagnosticLogData", 0), m_data{} {
    m_data.Level = DiagDebug;
    m_data.Line = 1;
    m_data.Id = 1;
}

// Without `refresh` the copy may be stale, and Unlock(1) would then write all of it over what
// other processes have stored.
int LogData::Lock(int refresh) {
    if (!CSharedMemory::Lock()) return 0;
    if (refresh) Read(&m_data, sizeof m_data);
    return 1;
}

int LogData::Unlock(int store) {
    // Must come before the release, or another process could take the mutex and still read the old
    // block.
    if (store) Write(&m_data, sizeof m_data);
    CSharedMemory::Unlock();
    return 1;
}

uint32_t LogData::SharedLine() const {
    uint32_t line = 0;
    // Reads the view directly, so changes in m_data that are not stored yet survive; Lock(1) would
    // overwrite them.
    std::memcpy(&line, static_cast<const char*>(m_pView) + offsetof(DiagnosticLogData, Line),
                sizeof line);
    return line;
}

namespace {
void PutPath(char (&field)[80], const std::string& path) {
    std::memset(field, 0, sizeof field);
    // A path of 79 bytes fits and one of 80 does not, as the last byte must stay zero. A longer
    // path is left out rather than cut, since a cut one would name a different file.
    if (path.size() < sizeof field) std::memcpy(field, path.data(), path.size());
}
}  // namespace

void LogData::SetPaths(const std::string& logPath, const std::string& alarmPath) {
    PutPath(m_data.FileName, logPath);
    PutPath(m_data.AlarmLog, alarmPath);
}
