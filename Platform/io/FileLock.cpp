/*
 * Opens and flocks the file without blocking, looping until the locked descriptor and the path
 * refer to the same inode.
 */
#include "Platform/io/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace tolk {

UniqueFd TryLockFile(const std::string& path, bool* busy, std::string* why) {
    if (busy) *busy = false;
    for (;;) {
        UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR));
        if (!fd) {
            if (why) *why = path + ": " + std::strerror(errno);
            return {};
        }
        if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
            // A lock held elsewhere is reported through `busy` alone; `why` stays untouched.
            if (errno == EWOULDBLOCK) {
                if (busy) *busy = true;
            } else if (why) {
                *why = path + ": " + std::strerror(errno);
            }
            return {};
        }
        struct stat held {
        }, named{};
        // A failed stat or a different inode means the path no longer leads to the locked file;
        // `fd` then closes at the end of this pass, dropping that lock before the next open.
        if (::fstat(fd.Get(), &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            return fd;
        }
    }
}

}  // namespace tolk
