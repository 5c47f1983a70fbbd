#include "TolkCommon/services/LogFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "Platform/files/Files.h"
#include "Platform/io/UniqueFd.h"
#include "Platform/paths/Paths.h"
#include "Platform/process/ProcessState.h"
#include "Platform/text/Format.h"
#include "Platform/thread/Thread.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/LogData.h"
#include "TolkCommon/services/SecurityAttrib.h"

namespace {

constexpr size_t kMaxMessageBytes = 254;
constexpr size_t kTrimChunkBytes = 102400;
constexpr uint32_t kTrimWaitAtExitMs = 10000;

// The first 254 bytes of the message, not splitting a UTF-8 character.
std::string CutMessage(const std::string& message) {
    if (message.size() <= kMaxMessageBytes) return message;
    size_t end = kMaxMessageBytes;
    while (end > 0 && (static_cast<unsigned char>(message[end]) & 0xC0) == 0x80) --end;
    return message.substr(0, end);
}

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Copies what follows the first line feed at or after `cut` in `source` to
// `target`.
bool CopyWholeLinesFrom(int source, off_t cut, int target) {
    if (lseek(source, cut, SEEK_SET) != cut) return false;
    std::vector<char> chunk(kTrimChunkBytes);
    bool lineStarted = false;
    for (;;) {
        ssize_t n = read(source, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        const char* begin = chunk.data();
        const char* end = begin + n;
        if (!lineStarted) {
            const char* feed = std::find(begin, end, '\n');
            if (feed == end) continue;
            begin = feed + 1;
            lineStarted = true;
        }
        if (!tolk::WriteAll(target, begin, static_cast<size_t>(end - begin))) return false;
    }
}

// Cuts the file down to the whole lines of its last `keepBytes` once it is
// larger than `maxBytes`. The newest lines are written to `temporary` first,
// which then replaces the file, so a failure leaves the file as it was. A
// file that would keep all it has is left alone.
bool CutToNewestLines(const std::string& path, const std::string& temporary, int64_t maxBytes,
                      int64_t keepBytes) {
    std::error_code error;
    const auto size = static_cast<int64_t>(std::filesystem::file_size(path, error));
    if (error || size <= maxBytes) return true;
    const int64_t cut = size - keepBytes;
    if (cut <= 0) return true;
    std::filesystem::remove(temporary, error);
    {
        Descriptor source(open(path.c_str(), O_RDONLY | O_CLOEXEC));
        Descriptor target(open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                               LogAttributes().fileMode));
        if (source.get() < 0 || target.get() < 0 ||
            !CopyWholeLinesFrom(source.get(), static_cast<off_t>(cut), target.get())) {
            int saved = errno;
            std::filesystem::remove(temporary, error);
            errno = saved;
            return false;
        }
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// The body of a trim thread. It holds the log block's lock for the whole
// trim, so trims of all processes run one at a time and lines wait for them.
void TrimLogFile(const std::string& path) {
    if (path.empty() || !LogData::PrepareLogData()) return;
    LogData* log = LogData::m_pLogData;
    std::string folder;
    const std::string temporary =
        LogData::FileInLogFolder(LogData::GetLogPath(folder), "templog.txt");
    if (temporary.empty() || !log->Lock(0)) return;
    if (!CutToNewestLines(path, temporary, int64_t{log->MaxSize()} * 1024,
                          int64_t{log->MinSize()} * 1024)) {
        WriteLogLine(
            path, "",
            tolk::Format("Exception encountered while attempting to trim the file (%d)", errno));
    }
    log->Unlock(0);
}

// The trim threads this process started. A process that ends lets its
// running trims finish first, before anything a trim uses goes: statics end
// in the reverse order of their making, and the list is made after the
// log's attributes and block (with the attributes of its lock).
struct TrimThreads {
    std::mutex lock;
    std::list<std::unique_ptr<tolk::Thread>> threads;
    ~TrimThreads();
};

// Set once the list has ended: a log line written later in the process's
// end starts no trim.
bool g_trimsEnded = false;

TrimThreads& Trims() {
    LogAttributes();
    LogData::PrepareLogData();
    static TrimThreads trims;
    return trims;
}

TrimThreads::~TrimThreads() {
    WaitForLogTrims(kTrimWaitAtExitMs);
    g_trimsEnded = true;
}

// The log files this process appends to, each kept open between lines
// while its path still names the same file: a file that another process
// trimmed (renamed over), moved or removed is opened again, created when
// missing, so every line lands where opening the path would put it. Used
// under the log block's lock, which every trim also holds.
class LogFileDescriptors {
public:
    void Append(const std::string& path, const std::string& line) {
        std::lock_guard hold(m_lock);
        auto kept = m_open.find(path);
        if (kept != m_open.end() && !kept->second.IsCurrent(path)) {
            m_open.erase(kept);
            kept = m_open.end();
        }
        if (kept == m_open.end()) {
            if (m_open.size() >= kMostKept) m_open.clear();
            tolk::UniqueFd fd = OpenForAppend(path);
            if (!fd) return;
            OpenFile file;
            if (!file.Keep(std::move(fd))) return;
            kept = m_open.emplace(path, std::move(file)).first;
        }
        if (!tolk::WriteAll(kept->second.fd.Get(), line.data(), line.size())) m_open.erase(kept);
    }
    void Clear() {
        std::lock_guard hold(m_lock);
        m_open.clear();
    }

private:
    static constexpr size_t kMostKept = 8;

    struct OpenFile {
        tolk::UniqueFd fd;
        dev_t device = 0;
        ino_t inode = 0;

        bool Keep(tolk::UniqueFd opened) {
            struct stat info {};
            if (::fstat(opened.Get(), &info) != 0) return false;
            fd = std::move(opened);
            device = info.st_dev;
            inode = info.st_ino;
            return true;
        }
        bool IsCurrent(const std::string& path) const {
            struct stat info {};
            return ::stat(path.c_str(), &info) == 0 && info.st_dev == device &&
                   info.st_ino == inode;
        }
    };

    // Opens the file for appending, creating it and, when missing, the log
    // folder.
    static tolk::UniqueFd OpenForAppend(const std::string& path) {
        auto open = [&] {
            return tolk::UniqueFd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC,
                                         LogAttributes().fileMode));
        };
        tolk::UniqueFd fd = open();
        if (!fd && errno == ENOENT &&
            tolk::EnsureFolder(std::filesystem::path(path).parent_path().string(),
                               LogAttributes())) {
            fd = open();
        }
        return fd;
    }

    std::mutex m_lock;
    std::map<std::string, OpenFile> m_open;
};

LogFileDescriptors& KeptLogFiles() {
    static auto* files = new LogFileDescriptors;  // threads may log while the process ends
    return *files;
}

const tolk::ProcessStateReset g_forgetLogFiles([] { KeptLogFiles().Clear(); });

std::string LocalTime(const char* format, long* utcOffset = nullptr) {
    const time_t now = std::chrono::system_clock::to_time_t(tolk::GetClock().WallNow());
    tm local{};
    localtime_r(&now, &local);
    char text[64];
    strftime(text, sizeof text, format, &local);
    if (utcOffset) *utcOffset = local.tm_gmtoff;
    return text;
}

}  // namespace

const tolk::SecurityAttributes& LogAttributes() {
    static CSecurityAttrib attributes;
    return *attributes.GetFullAccessAttributes();
}

void WriteLogLine(const std::string& path, const std::string& prefix, const std::string& message) {
    if (path.empty() || !LogData::PrepareLogData()) return;
    LogData* log = LogData::m_pLogData;
    if (!log->Lock(0)) return;
    try {
        std::string text = CutMessage(message);
        if (text.empty() || text.back() != '\n') text += '\n';
        KeptLogFiles().Append(path, prefix + text);
    } catch (...) {  // the line is dropped
    }
    log->Unlock(0);
}

void StartLogTrim(const std::string& path, const char* threadName) {
    if (g_trimsEnded || !LogData::PrepareLogData()) return;
    TrimThreads& trims = Trims();
    auto thread = std::make_unique<tolk::Thread>();
    if (!thread->Start([path] {
            TrimLogFile(path);
            return 0u;
        })) {
        return;
    }
    SetThreadName(thread->Id(), threadName);
    std::lock_guard lock(trims.lock);
    trims.threads.remove_if([](const auto& done) { return done->ExitCode().has_value(); });
    trims.threads.push_back(std::move(thread));
}

bool WaitForLogTrims(uint32_t timeoutMs) {
    if (g_trimsEnded) return true;
    std::list<std::unique_ptr<tolk::Thread>> running;
    {
        TrimThreads& trims = Trims();
        std::lock_guard lock(trims.lock);
        running.swap(trims.threads);
    }
    bool allDone = true;
    for (auto& thread : running) {
        allDone = thread->Join(timeoutMs) == tolk::WaitResult::Obtained && allDone;
    }
    return allDone;
}

std::string LogTimeStamp() {
    long offset = 0;
    std::string stamp = LocalTime("%Y-%m-%dT%H:%M:%S", &offset);
    const char sign = offset < 0 ? '-' : '+';
    offset = offset < 0 ? -offset : offset;
    return stamp + tolk::Format("%c%02ld:%02ld", sign, offset / 3600, offset % 3600 / 60);
}

std::string ShortLogTime() {
    return LocalTime("%d-%b-%y %H:%M:%S");
}
