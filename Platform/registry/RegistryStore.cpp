/*
 * Keeps a parsed copy of the registry file in memory and lets readers and writers work on it under
 * one mutex. Each access first compares the file with the version held open and parses it again
 * only if it differs. A change also takes a lock file shared between processes, edits a copy of
 * the tree and puts a complete new file in place by rename, so readers see the old file or the new
 * one. Problems are noted under the mutex and reported after its release.
 */
#include "Platform/registry/RegistryStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "Platform/files/Files.h"
#include "Platform/os/ReportHook.h"
#include "Platform/paths/Paths.h"
#include "Platform/registry/RegistryText.h"
#include "Platform/text/Format.h"

namespace tolk {

namespace {

// Never destroyed, like the store: objects torn down at exit may still
// read the registry. The user of any program reads a report on stderr,
// whatever else a receiver does with it (the diagnostic log's settings may
// be in the damaged file).
ReportHook& Reporter() {
    static auto* hook = new ReportHook(ReportHook::Stderr::Always);
    return *hook;
}

void Report(const std::string& message) {
    if (!message.empty()) Reporter().Report(message);
}

// The same version of the file: the same inode (which cannot have been
// reused, as we hold it open), unchanged in size and time.
bool SameVersion(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Uses errno, so it must be called before another call can overwrite it.
std::string ErrnoText(const char* what, const std::string& path) {
    return Format("Cannot %s the registry file %s: %s", what, path.c_str(), std::strerror(errno));
}

// Reads until pread gives 0, whatever size the file had at the start. On failure errno is left for
// the caller's message.
bool ReadAll(int fd, std::string& text) {
    char buffer[65536];
    for (off_t offset = 0;;) {
        ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        text.append(buffer, static_cast<size_t>(n));
        offset += n;
    }
}

// A writer's temporary file is the registry file's name, this mark and six
// characters of mkostemp. Only a writer holding the writer lock has one, so
// any found while holding it was left by a writer that died mid-write.
constexpr const char* kTemporaryMark = ".tmp-";
constexpr size_t kTemporaryUniqueLength = 6;

// In the registry file's own folder, because rename replaces a file only within one file system.
std::string TemporaryTemplate(const std::string& path) {
    return path + kTemporaryMark + std::string(kTemporaryUniqueLength, 'X');
}

// Call it only with the writer lock held, or it could delete the file another writer is filling.
// Failing to list the folder or remove an entry does not stop the change.
void RemoveLeftoverTemporaries(const std::string& path) {
    const std::filesystem::path file(path);
    const std::string prefix = file.filename().string() + kTemporaryMark;
    std::error_code error;
    std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::string name = entry.path().filename().string();
        // For "system.reg" the prefix has 15 characters, so only names of exactly 21 match; the
        // lock file and longer names stay.
        if (name.size() == prefix.size() + kTemporaryUniqueLength && name.starts_with(prefix)) {
            std::filesystem::remove(entry.path(), error);
        }
    }
}

// An exclusive lock on the file beside the registry that every writer takes.
class WriterLock {
public:
    // The lock has a file of its own because each write replaces the registry file: a lock on that
    // would stay with the old inode while the next writer locked the new one. Waits until the lock
    // is free; closing the descriptor releases it.
    explicit WriterLock(const std::string& path)
        : m_fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (m_fd < 0) return;
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(m_fd);
                m_fd = -1;
                return;
            }
        }
    }
    ~WriterLock() {
        if (m_fd >= 0) ::close(m_fd);
    }
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;
    bool Locked() const { return m_fd >= 0; }

private:
    int m_fd;
};

// The look of the calling thread's RegistryReadTogether: the store's
// version (generation) that it found, while `looked`.
struct ReadTogether {
    // Counts nested scopes on this thread; only the outermost one ends the shared look.
    int depth = 0;
    bool looked = false;
    const RegistryStore* store = nullptr;
    uint64_t generation = 0;
};
thread_local ReadTogether t_together;

}  // namespace

RegistryReadTogether::RegistryReadTogether() {
    ++t_together.depth;
}

RegistryReadTogether::~RegistryReadTogether() {
    // Forgetting the look makes the next scope check the file again.
    if (--t_together.depth == 0) t_together = ReadTogether{};
}

void SetRegistryReporter(RegistryReporter reporter) {
    Reporter().Set(std::move(reporter));
}

RegistryStore& RegistryStore::Instance() {
    static auto* store = new RegistryStore;
    return *store;
}

RegistryStore::~RegistryStore() {
    Forget();
}

// `read` runs with the mutex held and is skipped unless the file was read well or does not exist,
// which counts as an empty registry.
RegistryStatus RegistryStore::Read(const Reader& read) {
    std::string report;
    RegistryStatus status;
    {
        std::lock_guard lock(m_mutex);
        status = RefreshForRead(RegistryFilePath());
        if (status == RegistryStatus::Ok) status = read(m_root);
        report = std::exchange(m_pendingReport, {});
    }
    // Outside the mutex, as a receiver may itself read the registry.
    Report(report);
    return status;
}

// Two equal numbers mean the tree has not been replaced in between. Empty when the registry cannot
// be read.
std::optional<uint64_t> RegistryStore::Version() {
    std::optional<uint64_t> version;
    Read([&](const RegistryNode&) {
        version = m_generation;
        return RegistryStatus::Ok;
    });
    return version;
}

RegistryStatus RegistryStore::Change(const Changer& change) {
    std::string path = RegistryFilePath();
    std::string report;
    RegistryStatus status;
    {
        std::lock_guard lock(m_mutex);
        // A lambda, so that every early return still passes the report pick-up below and releases
        // the writer lock before the report goes out.
        status = [&] {
            std::string folder = std::filesystem::path(path).parent_path().string();
            if (!folder.empty()) EnsureFolder(folder);  // owner only
            WriterLock writerLock(path + ".lock");
            if (!writerLock.Locked())
                return Problem(RegistryStatus::FileError, ErrnoText("lock", path));
            RemoveLeftoverTemporaries(path);
            // Must follow the writer lock: read earlier, the tree could miss another process's
            // change, and writing it back would undo that change. A damaged file stops here and is
            // never overwritten.
            RegistryStatus s = Refresh(path);
            if (s != RegistryStatus::Ok) return s;
            // The change works on a copy, so one that fails halfway, or cannot be written, leaves
            // m_root matching the file.
            RegistryNode root = m_root;
            bool changed = false;
            s = change(root, changed);
            if (s != RegistryStatus::Ok || !changed) return s;
            return Write(path, root);
        }();
        report = std::exchange(m_pendingReport, {});
    }
    Report(report);
    return status;
}

RegistryStatus RegistryStore::Refresh(const std::string& path) {
    if (path != m_path) {
        Forget();
        m_path = path;
    }
    struct stat current {};
    if (::stat(path.c_str(), &current) != 0) {
        if (errno != ENOENT) return Problem(RegistryStatus::FileError, ErrnoText("read", path));
        // Only the first look that finds no file resets the state; repeating it would raise the
        // generation at every read.
        if (!m_missing) {
            Forget();
            m_missing = true;
            m_lastProblem.clear();
        }
        return RegistryStatus::Ok;
    }
    // m_status may be DamagedFile: the same damaged version is refused again without another
    // parse. After a failed read m_fd is -1, so the file is tried anew.
    if (m_fd >= 0 && SameVersion(current, m_stat)) return m_status;
    return Load(path);
}

// Within a RegistryReadTogether scope the first good look serves the later reads, without another
// stat. It ends early once the generation moves, as when another thread loads a newer file. Failed
// looks are not kept.
RegistryStatus RegistryStore::RefreshForRead(const std::string& path) {
    ReadTogether& together = t_together;
    if (together.depth == 0) return Refresh(path);
    if (together.looked && together.store == this && together.generation == m_generation &&
        path == m_path) {
        return m_status;
    }
    const RegistryStatus status = Refresh(path);
    together.looked = status == RegistryStatus::Ok;
    together.store = this;
    // Taken after Refresh, which may have raised it.
    together.generation = m_generation;
    return status;
}

RegistryStatus RegistryStore::Load(const std::string& path) {
    Forget();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // The file can vanish between stat and open; that is the same as never having been there.
        if (errno != ENOENT) return Problem(RegistryStatus::FileError, ErrnoText("read", path));
        m_missing = true;
        return RegistryStatus::Ok;
    }
    std::string text;
    // fstat on the open descriptor describes the file actually read, even if a writer has since
    // renamed another over the path.
    if (::fstat(fd, &m_stat) != 0 || !ReadAll(fd, text)) {
        std::string message = ErrnoText("read", path);
        ::close(fd);
        return Problem(RegistryStatus::FileError, message);
    }
    // Kept open even when parsing fails, so that SameVersion can recognise the damaged version
    // next time.
    m_fd = fd;
    RegistryParseError error;
    if (!ParseRegistryText(text, m_root, error)) {
        m_status = RegistryStatus::DamagedFile;
        return Problem(m_status,
                       Format("The registry file %s is damaged (line %d: %s). It is left as it is; "
                              "its settings are not used and no change is saved until it is "
                              "repaired or removed.",
                              path.c_str(), error.line, error.reason.c_str()));
    }
    m_lastProblem.clear();
    return RegistryStatus::Ok;
}

// Needs the writer lock and a `root` other than m_root, which Forget empties before the copy.
// Until the rename succeeds, the old file and the tree in memory stay as they are.
RegistryStatus RegistryStore::Write(const std::string& path, const RegistryNode& root) {
    std::string temp = TemporaryTemplate(path);
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return Problem(RegistryStatus::FileError, ErrnoText("write", path));
    // mkostemp makes the file for its owner only; a replaced file passes on its permissions, while
    // a first one keeps the narrow ones.
    if (m_fd >= 0) ::fchmod(fd, m_stat.st_mode & 07777);
    struct stat written {};
    const std::string text = WriteRegistryText(root);
    // fsync comes before rename, so a crash cannot leave the final name on data that never reached
    // the disk.
    if (!WriteAll(fd, text.data(), text.size()) || ::fsync(fd) != 0 || ::fstat(fd, &written) != 0 ||
        ::rename(temp.c_str(), path.c_str()) != 0) {
        std::string message = ErrnoText("write", path);
        ::close(fd);
        ::unlink(temp.c_str());
        return Problem(RegistryStatus::FileError, message);
    }
    Forget();
    // Adopting the new file's descriptor and stat lets the next Refresh recognise this write
    // without parsing it.
    m_fd = fd;
    m_stat = written;
    m_root = root;
    return RegistryStatus::Ok;
}

// Back to the state of no file looked at. m_path and m_lastProblem stay, the latter so that
// reloading the same bad file does not report it twice.
void RegistryStore::Forget() {
    ++m_generation;
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_missing = false;
    m_status = RegistryStatus::Ok;
    m_root = RegistryNode();
}

// Passes `status` through for use in a return. A message equal to the last one is not queued
// again, so a hundred reads of one damaged file give one report; a good load clears it.
RegistryStatus RegistryStore::Problem(RegistryStatus status, const std::string& message) {
    if (message != m_lastProblem) {
        m_lastProblem = message;
        m_pendingReport = message;
    }
    return status;
}

}  // namespace tolk
