/*
 * Opens a file and records its status, then later looks the path up afresh and compares the two.
 */
#include "Platform/files/FileVersion.h"

#include <fcntl.h>

namespace tolk {

namespace {

bool SameVersion(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

}  // namespace

bool FileVersion::Take(const std::string& path) {
    Forget();
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    // The status is read from the descriptor, not the path, so it describes the very inode held
    // open even if the path is renamed over meanwhile.
    if (!fd || ::fstat(fd.Get(), &m_stat) != 0) return false;
    m_fd = std::move(fd);
    return true;
}

void FileVersion::Forget() {
    m_fd.Reset();
}

bool FileVersion::IsCurrent(const std::string& path) const {
    struct stat now {};
    return m_fd && ::stat(path.c_str(), &now) == 0 && SameVersion(now, m_stat);
}

}  // namespace tolk
