#include "Platform/ipc/SharedSegment.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "Platform/paths/Paths.h"
#include "Platform/text/Format.h"

namespace tolk {

namespace {

constexpr off_t kGateByte = 0;
constexpr off_t kHolderByte = 1;
// Longest system name kept whole; longer ones are cut and hashed.
constexpr size_t kMaxSystemName = 240;
constexpr size_t kCutSystemName = 220;
// Rounds of "the object was removed while we opened it" before giving up.
constexpr int kOpenAttempts = 100;

// Open-file-description locks: they belong to this open of the object, not
// to the process, and the system releases them when the holder dies.
bool SetByteLock(int fd, off_t byte, short type, bool wait) {
    struct flock request {};
    request.l_type = type;
    request.l_whence = SEEK_SET;
    request.l_start = byte;
    request.l_len = 1;
    int rc;
    do {
        rc = fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &request);
    } while (rc == -1 && errno == EINTR);
    return rc == 0;
}

constexpr char kNamespaceEnd = '#';

// The text escaped: '/', '%', the namespace separator, control and non-ASCII
// bytes become "%XX", so an escaped text never holds the separator.
std::string EscapedName(const std::string& text) {
    std::string result;
    for (unsigned char c : text) {
        if (c <= 0x20 || c >= 0x7F || c == '/' || c == '%' || c == kNamespaceEnd) {
            result += Format("%%%02X", c);
        } else {
            result += static_cast<char>(c);
        }
    }
    return result;
}

// The namespace as it leads every system name: escaped and ended by the
// separator, so that no two namespaces and names give one system name.
std::string NamespacePart(const std::string& ipcNamespace) {
    return EscapedName(ipcNamespace) + kNamespaceEnd;
}

// "/tolk.<uid>.<kind>."
std::string ObjectPrefix(const std::string& kind) {
    return Format("/tolk.%u.%s.", static_cast<unsigned>(geteuid()), kind.c_str());
}

uint64_t Fnv1a(const std::string& text) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// Undoes a half-made open: nothing of it stays behind.
void Abandon(int fd, void* data, size_t size, const std::string& systemName, bool first) {
    int saved = errno;
    if (data != MAP_FAILED && data != nullptr) munmap(data, size);
    if (first) shm_unlink(systemName.c_str());
    close(fd);
    errno = saved;
}

}  // namespace

std::string SystemObjectName(const std::string& kind, const std::string& name) {
    const std::string joined = NamespacePart(IpcNamespace()) + EscapedName(name);
    std::string result = ObjectPrefix(kind) + joined;
    if (result.size() > kMaxSystemName) {
        result.resize(kCutSystemName);
        result += Format("~%016llx", static_cast<unsigned long long>(Fnv1a(joined)));
    }
    return result;
}

std::vector<std::string> NamespaceObjects(const std::string& ipcNamespace) {
    std::vector<std::string> found;
    if (ipcNamespace.empty()) return found;
    const std::string prefix = Format("tolk.%u.", static_cast<unsigned>(geteuid()));
    const std::string part = NamespacePart(ipcNamespace);
    DIR* folder = opendir("/dev/shm");
    if (!folder) return found;
    while (const dirent* entry = readdir(folder)) {
        const std::string file = entry->d_name;
        if (file.compare(0, prefix.size(), prefix) != 0) continue;
        const size_t kindEnd = file.find('.', prefix.size());
        if (kindEnd != std::string::npos && file.compare(kindEnd + 1, part.size(), part) == 0)
            found.push_back("/" + file);
    }
    closedir(folder);
    return found;
}

void RemoveNamespaceObjects(const std::string& ipcNamespace) {
    for (const std::string& name : NamespaceObjects(ipcNamespace)) shm_unlink(name.c_str());
}

std::unique_ptr<SharedSegment> SharedSegment::Open(const std::string& kind, const std::string& name,
                                                   size_t size,
                                                   const SecurityAttributes& attributes,
                                                   const FirstUse& firstUse) {
    if (size == 0) {
        errno = EINVAL;
        return nullptr;
    }
    const std::string systemName = SystemObjectName(kind, name);
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        int fd = shm_open(systemName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, attributes.fileMode);
        if (fd < 0) return nullptr;
        if (!SetByteLock(fd, kGateByte, F_WRLCK, true)) {
            Abandon(fd, nullptr, 0, systemName, false);
            return nullptr;
        }
        struct stat info {};
        if (fstat(fd, &info) != 0) {
            Abandon(fd, nullptr, 0, systemName, false);
            return nullptr;
        }
        if (info.st_nlink == 0) {  // its last holder removed it meanwhile
            close(fd);
            continue;
        }
        if (info.st_uid != geteuid()) {  // not made by this user: never trust it
            close(fd);
            errno = EACCES;
            return nullptr;
        }
        const bool first = SetByteLock(fd, kHolderByte, F_WRLCK, false);
        if (first) {
            if (ftruncate(fd, 0) != 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
                Abandon(fd, nullptr, 0, systemName, true);
                return nullptr;
            }
        } else if (static_cast<size_t>(info.st_size) < size) {
            close(fd);
            errno = EINVAL;
            return nullptr;
        }
        void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (data == MAP_FAILED || (first && firstUse && !firstUse(data)) ||
            !SetByteLock(fd, kHolderByte, F_RDLCK, false)) {
            Abandon(fd, data, size, systemName, first);
            return nullptr;
        }
        SetByteLock(fd, kGateByte, F_UNLCK, false);
        return std::unique_ptr<SharedSegment>(new SharedSegment(systemName, fd, data, size, first));
    }
    errno = EAGAIN;
    return nullptr;
}

SharedSegment::SharedSegment(std::string systemName, int fd, void* data, size_t size, bool first)
    : m_systemName(std::move(systemName)), m_fd(fd), m_data(data), m_size(size), m_first(first) {}

SharedSegment::~SharedSegment() {
    munmap(m_data, m_size);
    if (!m_letGo) RemoveNameWhenLast();
    close(m_fd);  // drops every lock
}

void SharedSegment::LetGo() {
    if (m_letGo) return;
    m_letGo = true;
    RemoveNameWhenLast();
    SetByteLock(m_fd, kHolderByte, F_UNLCK, false);
    SetByteLock(m_fd, kGateByte, F_UNLCK, false);
}

void SharedSegment::RemoveNameWhenLast() {
    if (SetByteLock(m_fd, kGateByte, F_WRLCK, true) &&
        SetByteLock(m_fd, kHolderByte, F_WRLCK, false)) {
        shm_unlink(m_systemName.c_str());  // no other live holder
    }
}

}  // namespace tolk
