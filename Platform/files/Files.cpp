/*
 * Creates folders, appends to files, replaces a file whole by way of a temporary one, and reads
 * regular files up to a size bound. Appending and replacing share one write loop. A replacement
 * first finds the file behind any links and clears temporaries of dead writers, then writes, syncs
 * and renames, in that order. Cleanup after a failed write keeps errno for the caller, while reads
 * give their reason as text.
 */
#include "Platform/files/Files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace tolk {

bool EnsureFolder(const std::string& path, const SecurityAttributes& attributes) {
    std::error_code error;
    if (path.empty() || std::filesystem::is_directory(path, error)) return !path.empty();
    // Parents are made first, by recursion: for "/a/b/c" with only "/a" present, "/a/b" is made
    // and then "/a/b/c". The recursion ends at an existing folder, at a relative name with no
    // parent, or at the root, whose parent is itself.
    const auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty() && parent != path && !EnsureFolder(parent.string(), attributes)) {
        return false;
    }
    if (mkdir(path.c_str(), attributes.folderMode) == 0) return true;
    if (errno != EEXIST) return false;
    if (std::filesystem::is_directory(path, error)) return true;  // made meanwhile
    // The name is taken by something other than a folder, and the check above may have changed
    // errno.
    errno = ENOTDIR;
    return false;
}

bool AppendToFile(const std::string& path, const std::string& text,
                  const SecurityAttributes& attributes) {
    int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, attributes.fileMode);
    if (fd < 0) return false;
    if (!WriteAll(fd, text.data(), text.size())) {
        // close may overwrite errno, and the caller needs the cause of the failed write.
        int saved = errno;
        close(fd);
        errno = saved;
        return false;
    }
    return close(fd) == 0;
}

bool WriteAll(int fd, const void* data, size_t size) {
    const char* next = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = write(fd, next, size);
        // An interrupted call wrote nothing, so it is repeated with the same pointer and size.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        next += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

namespace {

// The file that `path` names, its symbolic links followed (a link to no
// file yet names the file it would create).
std::filesystem::path LinkedFile(const std::filesystem::path& path) {
    std::filesystem::path file = path;
    std::error_code error;
    // The bound ends the walk when links form a loop, such as a to b and back to a.
    for (int hops = 0; hops < 40 && std::filesystem::is_symlink(file, error); ++hops) {
        const std::filesystem::path target = std::filesystem::read_symlink(file, error);
        if (error) break;
        // A relative target counts from the folder of the link, not from the working directory:
        // "/etc/x" pointing to "../var/y" gives "/etc/../var/y".
        file = target.is_absolute() ? target : file.parent_path() / target;
    }
    return file;
}

// Removes the files ".NAME.TAG-PID" beside `file` whose process has gone
// (or is this one, which writes one file at a time).
void RemoveLeftovers(const std::filesystem::path& file, const std::string& tag) {
    const std::string prefix = "." + file.filename().string() + "." + tag + "-";
    const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string digits = name.substr(prefix.size());
        // Anything but a plain number after the prefix is not a name ReplaceFile makes. Nine
        // digits at most, 999999999, keep the conversion and the cast to pid_t in range.
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos ||
            digits.size() > 9)
            continue;
        const pid_t writer = static_cast<pid_t>(std::stol(digits));
        // Signal 0 only asks whether the process exists; EPERM means it does but belongs to
        // another user. A file with this process's own number must go, or the O_EXCL open in
        // ReplaceFile would fail.
        if (writer != ::getpid() && (::kill(writer, 0) == 0 || errno == EPERM)) continue;
        std::filesystem::remove(entry.path(), error);
    }
}

std::string TooLarge(size_t maxBytes) {
    return "it is larger than " + std::to_string(maxBytes) + " bytes";
}

// Why `status` is no regular file of at most `maxBytes`; empty when it is one.
std::string Unreadable(const struct stat& status, size_t maxBytes) {
    if (std::string why = NotRegularFileReason(status.st_mode); !why.empty()) return why;
    if (static_cast<unsigned long long>(status.st_size) > maxBytes) return TooLarge(maxBytes);
    return {};
}

}  // namespace

std::string NotRegularFileReason(mode_t mode) {
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return "it is a folder";
    if (S_ISFIFO(mode)) return "it is a pipe";
    return "it is not a regular file";
}

bool ReplaceFile(const std::string& path, const std::string& bytes, const std::string& tag) {
    const std::filesystem::path file = LinkedFile(path);
    RemoveLeftovers(file, tag);
    struct stat old {};
    const mode_t mode = ::stat(file.c_str(), &old) == 0 ? old.st_mode & 07777 : 0644;
    const std::string temporary = (file.parent_path() / ("." + file.filename().string() + "." +
                                                         tag + "-" + std::to_string(::getpid())))
                                      .string();
    // O_EXCL refuses a name that already exists, even as a link. The file starts as owner-only,
    // and fchmod then sets the final mode, which the umask does not reduce.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool written =
        ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    const int saved = errno;
    // close comes first so that the descriptor is released on every path; the rename runs only if
    // the bytes were written and synced and the close succeeded. After a failed write the saved
    // errno is used, since close may have changed it; otherwise errno comes from close or rename.
    if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), file.c_str()) != 0) {
        const int failure = written ? errno : saved;
        ::unlink(temporary.c_str());
        errno = failure;
        return false;
    }
    // The rename itself lasts once the folder is synced.
    const std::string folder = file.parent_path().string();
    // A failure to open or sync the folder is not reported, because the new file is already in
    // place.
    const int folderFd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

bool ReadRegularFile(const std::string& path, size_t maxBytes, std::string& bytes,
                     std::string* why) {
    bytes.clear();
    std::string reason;
    // Without O_NONBLOCK, opening a pipe that has no writer would wait; this way it opens and is
    // then refused by its type.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat status {};
    if (fd < 0 || fstat(fd, &status) != 0) {
        reason = std::strerror(errno);
    } else {
        reason = Unreadable(status, maxBytes);
    }
    // The size is checked again while reading: the file may grow meanwhile.
    char buffer[65536];
    while (reason.empty()) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) reason = std::strerror(errno);
        if (n <= 0) break;
        // The test comes before the append, so bytes never grows past maxBytes; a file of exactly
        // that size is accepted.
        if (bytes.size() + static_cast<size_t>(n) > maxBytes)
            reason = TooLarge(maxBytes);
        else
            bytes.append(buffer, static_cast<size_t>(n));
    }
    if (fd >= 0) close(fd);
    if (reason.empty()) return true;
    bytes.clear();
    if (why) *why = reason;
    return false;
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string* why) {
    // The bound is 64 << 20 = 67108864 bytes; one byte more is refused.
    return ReadRegularFile(path, kMaxWholeFileBytes, bytes, why);
}

}  // namespace tolk
