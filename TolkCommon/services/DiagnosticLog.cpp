#include "TolkCommon/services/DiagnosticLog.h"

#include <cstdarg>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/gpib/Gpib.h"
#include "Platform/ipc/NamedMutex.h"
#include "Platform/paths/Paths.h"
#include "Platform/process/ProcessState.h"
#include "Platform/registry/RegistryKey.h"
#include "Platform/registry/RegistryStore.h"
#include "Platform/rpc/RpcReport.h"
#include "Platform/text/Format.h"
#include "Platform/text/Utf.h"
#include "Platform/ui/MessageBox.h"
#include "TolkCommon/services/LogData.h"
#include "TolkCommon/services/LogFiles.h"
#include "TolkCommon/services/ModelAndRootFolder.h"
#include "TolkCommon/services/RegistryAccess.h"

namespace {

// Named mutexes of one log call, in the order they are taken.
const char* const kShareMutex = "DiagnosticLogShare";
const char* const kRefreshMutex = "HTMLVIEWER_REFRESH_MUTEX";
const char* const kAlarmMutex = "HALVORDRAVICALARMLOG";
constexpr uint32_t kMutexWaitMs = 1000;

// A new log line is checked against the size limits at every 25th number.
constexpr uint32_t kSizeCheckEvery = 25;
constexpr int32_t kDefaultMaxKB = 1024;
constexpr int32_t kDefaultMinKB = 512;

// Damage to the registry file is reported into the log.
const bool g_registryReporterInstalled = [] {
    tolk::SetRegistryReporter([](const std::string& message) {
        DiagnosticLog(DiagError, "Registry", "%s", message.c_str());
    });
    return true;
}();

// A process that finds no IEEE-488 bus says so in the log.
const bool g_gpibReporterInstalled = [] {
    tolk::SetGpibReporter([](const std::string& message) {
        DiagnosticLog(DiagError, "IEEE", "%s", message.c_str());
    });
    return true;
}();

// What the local-server layer refuses is logged as an error.
const bool g_rpcReporterInstalled = [] {
    tolk::rpc::SetRpcReporter([](const std::string& line) {
        DiagnosticLog(DiagError, "LocalServer", "%s", line.c_str());
    });
    return true;
}();

// A message box that no program shows is logged as an error.
const bool g_messageBoxLoggerInstalled = [] {
    tolk::SetMessageBoxLogger([](const tolk::MessageBoxRequest& box) {
        DiagnosticLog(DiagError, "MessageBox", "%s: %s", box.title.c_str(), box.text.c_str());
    });
    return true;
}();

// Set by the process's first call that reaches the shared settings; guarded
// by "DiagnosticLogShare".
bool g_settingsRead = false;
const tolk::ProcessStateReset g_forgetSettings([] { g_settingsRead = false; });

struct LogFilePaths {
    std::string log;
    std::string alarm;
    std::string system;
};

// The three files in `folder`; none without a log folder.
LogFilePaths PathsIn(const std::string& folder) {
    return {LogData::FileInLogFolder(folder, "log.txt"),
            LogData::FileInLogFolder(folder, "alarm.txt"),
            LogData::FileInLogFolder(folder, "SystemLog.txt")};
}

// The log's named mutexes, each opened once and kept by the process: a
// mutex that no other process holds open would otherwise be made anew at
// every call and removed again after it, which costs more than the line.
class LogMutexes {
public:
    // The mutex `name`; null when it cannot be opened (tried again next time).
    std::shared_ptr<tolk::NamedMutex> Get(const char* name) {
        std::lock_guard hold(m_lock);
        auto found = m_open.find(std::string_view(name));
        if (found == m_open.end()) found = m_open.emplace(name, nullptr).first;
        std::shared_ptr<tolk::NamedMutex>& kept = found->second;
        if (!kept) kept = tolk::NamedMutex::Open(name, LogAttributes());
        return kept;
    }
    // At the process's end: each kept mutex stays usable, its name goes
    // with the last process that holds it.
    void LetGo() {
        std::lock_guard hold(m_lock);
        for (auto& [name, mutex] : m_open) {
            if (mutex) mutex->LetGo();
        }
    }
    void Clear() {
        MutexesByName dropped;  // closed outside the lock
        std::lock_guard hold(m_lock);
        dropped.swap(m_open);
    }

private:
    // Looked up by the caller's text, without a string made for it.
    using MutexesByName = std::map<std::string, std::shared_ptr<tolk::NamedMutex>, std::less<>>;

    std::mutex m_lock;
    MutexesByName m_open;
};

LogMutexes& KeptLogMutexes() {
    static auto* mutexes = new LogMutexes;  // threads may log while the process ends
    return *mutexes;
}

const tolk::ProcessStateReset g_forgetLogMutexes([] { KeptLogMutexes().Clear(); });

struct LetGoOfTheMutexesAtEnd {
    ~LetGoOfTheMutexesAtEnd() { KeptLogMutexes().LetGo(); }
} const g_letGoOfTheMutexesAtEnd;

std::shared_ptr<tolk::NamedMutex> OpenLogMutex(const char* name) {
    return KeptLogMutexes().Get(name);
}

// What the process's first call read from the registry.
struct RegistrySettings {
    bool keyFound = false;
    bool failed = false;
    int32_t level = DiagOff;
    int32_t maxKB = kDefaultMaxKB;
    int32_t minKB = kDefaultMinKB;
    std::string logPath;
    std::string alarmPath;
};

RegistrySettings ReadRegistrySettings(LogFilePaths& files) {
    RegistrySettings read;
    try {
        tolk::RegistryKey key;
        if (tolk::RegistryKey::Open(kInstrumentsRegistryKey, key) != tolk::RegistryStatus::Ok) {
            return read;
        }
        read.keyFound = true;
        read.level = GetRegistryInt(kInstrumentsRegistryKey, "Log", DiagOff);
        read.maxKB = GetRegistryInt(kInstrumentsRegistryKey, "LogMaxKB", kDefaultMaxKB);
        read.minKB = GetRegistryInt(kInstrumentsRegistryKey, "LogMinKB", kDefaultMinKB);
        std::string folder;
        files = PathsIn(LogData::GetLogPath(folder));
        read.logPath = files.log;
        read.alarmPath = files.alarm;
    } catch (...) {
        read = RegistrySettings{};
        read.failed = true;
        read.level = DiagDebug;
        read.logPath = tolk::JoinPath(tolk::TolkHome(), "xml/debuglog.txt");
        read.alarmPath = tolk::JoinPath(tolk::TolkHome(), "debugalarm.txt");
    }
    return read;
}

// The process's first call: the settings of the registry become the shared
// ones (without the settings key the copy keeps its own). The size limits
// are made sound whenever logging is on, and the line counter of a block
// that other processes already number goes on. False when the settings key
// is missing: this call then writes nothing, but the copy is stored.
bool ReadFirstSettings(LogData& log, LogFilePaths& files, int32_t& level) {
    const RegistrySettings read = ReadRegistrySettings(files);
    if (!log.Lock(0)) return false;
    if (read.keyFound) {
        log.MaxSize() = read.maxKB;
        log.MinSize() = read.minKB;
    }
    if (read.keyFound || read.failed) {
        log.Level() = read.level;
        log.SetPaths(read.logPath, read.alarmPath);
    }
    if (log.Level() != DiagOff && log.MaxSize() - log.MinSize() < 1) {
        log.MinSize() = kDefaultMinKB;
        log.MaxSize() = kDefaultMaxKB;
    }
    if (uint32_t shared = log.SharedLine(); shared != 0) log.Line() = shared;
    level = log.Level();
    log.Unlock(1);
    return read.keyFound;
}

// Under "DiagnosticLogShare": brings the process's copy up to date and
// gives the shared level; the process's first call also names the files of
// this call. False when this call writes nothing.
bool PrepareSettings(LogData& log, std::optional<LogFilePaths>& files, int32_t& level) {
    if (!g_settingsRead) {
        g_settingsRead = true;
        files.emplace();
        return ReadFirstSettings(log, *files, level);
    }
    if (!log.Lock(1)) return false;
    level = log.Level();
    log.Unlock(0);
    return true;
}

bool LoggingEnabledForModel(const std::string& model) {
    if (model.empty()) return true;
    return GetRegistryInt(std::string(kInstrumentsRegistryKey) + "\\" + model, "LogEnable", 1, 1) !=
           0;
}

// What every entry that the level lets through needs from the registry:
// LogEnable of the model and the log files of the root folder. Kept in
// memory and read again only when the registry store has taken another
// version of the file since (or the model changed); a LogEnable written back
// when missing changes the file, so the next such entry reads once more. The store's look at the
// file is the one of the calling thread's RegistryReadTogether, when one is open: the calls of one
// such stretch look at the file once between them.
class EveryCallSettings {
public:
    struct Settings {
        bool enabled = true;
        LogFilePaths files;
    };

    std::shared_ptr<const Settings> Current() {
        const std::string model = GetInstrumentModelID();
        // Taken before the reads: a change made meanwhile is read next time.
        const std::optional<uint64_t> registry = tolk::RegistryStore::Instance().Version();
        std::lock_guard hold(m_lock);
        if (m_settings && registry && registry == m_registry && model == m_model) return m_settings;
        m_registry = registry;
        m_model = model;
        auto settings = std::make_shared<Settings>();
        tolk::RegistryReadTogether together;
        settings->enabled = LoggingEnabledForModel(model);
        settings->files = PathsIn(LogData::LogFolderPath());
        m_settings = settings;
        return settings;
    }
    void Clear() {
        std::lock_guard hold(m_lock);
        m_settings.reset();
        m_registry.reset();
    }

private:
    std::mutex m_lock;
    // The store's version of the file that m_settings were read from.
    std::optional<uint64_t> m_registry;
    std::string m_model;
    std::shared_ptr<const Settings> m_settings;
};

EveryCallSettings& KeptEveryCallSettings() {
    static auto* settings = new EveryCallSettings;  // threads may log while the process ends
    return *settings;
}

const tolk::ProcessStateReset g_forgetEveryCallSettings([] { KeptEveryCallSettings().Clear(); });

// Writes a numbered line of log.txt's form and advances the counter.
void WriteNumberedLine(LogData& log, const std::string& path, const std::string& time,
                       const char* category, const std::string& message) {
    const std::string prefix = tolk::Format("%06u %s %s [%s] %02x ", log.Line(), time.c_str(),
                                            GetInstrumentModelID().c_str(), category, log.Id());
    ++log.Line();
    WriteLogLine(path, prefix, message);
}

int64_t FileSize(const std::string& path) {
    std::error_code error;
    auto size = std::filesystem::file_size(path, error);
    return error ? -1 : static_cast<int64_t>(size);
}

// At every 25th line: marks each file found larger than the limit and
// starts its trim.
void CheckFileSizes(LogData& log, const LogFilePaths& files) {
    if (log.Line() % kSizeCheckEvery != 0) return;
    const int64_t limit = int64_t{log.MaxSize()} * 1024;
    const std::pair<const std::string*, const char*> checks[] = {
        {&files.log, "LogTrimThread"},
        {&files.alarm, "AlarmTrimThread"},
        {&files.system, "AlarmTrimThread"}};
    for (const auto& [path, threadName] : checks) {
        if (FileSize(*path) <= limit) continue;
        WriteNumberedLine(log, *path, ShortLogTime(), "Diag", "Trimming file to LogMinKB");
        StartLogTrim(*path, threadName);
        if (path == &files.log) ++log.Line();
    }
}

// Writes the entry under the log block's lock; the line counter is taken
// from the block and stored back within that one hold, so no two lines of
// any process get the same number.
void WriteEntry(LogData& log, const LogFilePaths& files, DiagnosticLevel level,
                const char* category, const char* format, va_list args) {
    if (!log.Lock(0)) return;
    if (uint32_t shared = log.SharedLine(); shared != 0) log.Line() = shared;
    const bool loggingOn = log.Level() != DiagOff;
    try {
        if (loggingOn) CheckFileSizes(log, files);
        const std::string stamp = LogTimeStamp();
        const std::string message = tolk::FormatV(format, args);
        if (loggingOn) WriteNumberedLine(log, files.log, stamp, category, message);
        if (level == DiagServiceAlarm || level == DiagServiceEntry) {
            auto alarmMutex = OpenLogMutex(kAlarmMutex);
            tolk::NamedMutexHold alarm(alarmMutex.get(), kMutexWaitMs);
            if (alarm.Held()) {
                WriteLogLine(files.alarm,
                             tolk::Format("%s %s %s ", stamp.c_str(), category, "[Service]"),
                             message);
                WriteLogLine(
                    files.system,
                    tolk::Format("%s \t %s \t %s \t", stamp.c_str(), category, "[Service]"),
                    message);
            }
        }
    } catch (...) {  // the entry is dropped
    }
    log.Unlock(1);
}

}  // namespace

void DiagnosticLog(DiagnosticLevel level, const char* category, const char* format, ...) {
    if (level == DiagOff || !format) return;
    if (!category) category = "";
    std::optional<LogFilePaths> files;
    int32_t logLevel = DiagOff;
    bool writable;
    {
        auto shareMutex = OpenLogMutex(kShareMutex);
        tolk::NamedMutexHold share(shareMutex.get(), kMutexWaitMs);
        if (!share.Held() || !LogData::PrepareLogData()) return;
        writable = PrepareSettings(*LogData::m_pLogData, files, logLevel);
    }
    if (!writable) return;
    // An entry above the shared level is written under no LogEnable: only
    // an entry that the level lets through looks at the registry.
    if ((logLevel == DiagOff && level != DiagServiceAlarm) || level > logLevel) return;
    const auto everyCall = KeptEveryCallSettings().Current();
    if (!everyCall->enabled) return;
    // The log folder as the root folder now gives it; the line writer makes
    // the folder when it is missing.
    if (!files) files = everyCall->files;
    auto refreshMutex = OpenLogMutex(kRefreshMutex);
    tolk::NamedMutexHold refresh(refreshMutex.get(), kMutexWaitMs);
    if (!refresh.Held()) return;
    va_list args;
    va_start(args, format);
    WriteEntry(*LogData::m_pLogData, *files, level, category, format, args);
    va_end(args);
}

DiagnosticLevel GetDiagnosticLevel() {
    if (!LogData::PrepareLogData()) return DiagOff;
    LogData& log = *LogData::m_pLogData;
    if (!log.Lock(1)) return DiagOff;
    const auto level = static_cast<DiagnosticLevel>(log.Level());
    log.Unlock(1);
    return level;
}

DiagnosticLevel SetDiagnosticLevel(DiagnosticLevel level) {
    if (!LogData::PrepareLogData()) return DiagOff;
    LogData& log = *LogData::m_pLogData;
    if (!log.Lock(1)) return DiagOff;
    const auto previous = static_cast<DiagnosticLevel>(log.Level());
    log.Level() = level;
    log.Unlock(1);
    return previous;
}

void DiagnosticLogXml(DiagnosticLevel level, const char* category, const char16_t* xml) {
    if (!xml) return;
    const std::string text = tolk::Utf16ToUtf8(xml);
    if (GetDiagnosticLevel() == DiagOff) return;
    DiagnosticLog(level, category, "XML:");
    std::string piece;
    bool inEndTag = false;
    for (size_t at = 0; at < text.size();) {
        if (text[at] == '<') inEndTag = at + 1 < text.size() && text[at + 1] == '/';
        if ((text[at] == '>' && inEndTag) || piece.size() > 100) {
            piece += text[at++];
            DiagnosticLog(level, category, "... %s", piece.c_str());
            piece.clear();
        }
        if (at < text.size()) piece += text[at++];
    }
    if (!piece.empty()) DiagnosticLog(level, category, "... %s", piece.c_str());
}

void SetThreadName(uint32_t, const char*) {}
