#include "Platform/files/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace tolk {

bool EnsureFolder(const std::string& path, const SecurityAttributes& attributes) {
    std::error_code error;
    if (path.empty() || std::filesystem::is_directory(path, error)) return !path.empty();
    const auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty() && parent != path && !EnsureFolder(parent.string(), attributes)) {
        return false;
    }
    if (mkdir(path.c_str(), attributes.folderMode) == 0) return true;
    if (errno != EEXIST) return false;
    if (std::filesystem::is_directory(path, error)) return true;  // made meanwhile
    errno = ENOTDIR;
    return false;
}

bool AppendToFile(const std::string& path, const std::string& text,
                  const SecurityAttributes& attributes) {
    int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, attributes.fileMode);
    if (fd < 0) return false;
    if (!WriteAll(fd, text.data(), text.size())) {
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
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        next += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool ReplaceFile(const std::string& path, const std::string& bytes) {
    struct stat old {};
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? old.st_mode & 07777 : 0644;
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return false;
    const bool written =
        ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    const int saved = errno;
    if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        const int failure = written ? errno : saved;
        ::unlink(temporary.c_str());
        errno = failure;
        return false;
    }
    // The rename itself lasts once the folder is synced.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const int folderFd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.bad()) return true;
    bytes.clear();
    return false;
}

bool ReadRegularFile(const std::string& path, size_t maxBytes, std::string& bytes) {
    bytes.clear();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat status {};
    bool ok = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
              static_cast<unsigned long long>(status.st_size) <= maxBytes;
    // The size is checked again while reading: the file may grow meanwhile.
    char buffer[65536];
    while (ok) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = bytes.size() + static_cast<size_t>(n) <= maxBytes;
        if (ok) bytes.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    if (!ok) bytes.clear();
    return ok;
}

}  // namespace tolk
