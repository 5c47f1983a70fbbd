#include "Platform/rpc/Endpoint.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "Platform/paths/Paths.h"
#include "Platform/text/Format.h"

namespace tolk::rpc {

namespace {

std::string EndpointFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') return JoinPath(runtime, "tolkware");
    return Format("/tmp/tolkware-%u", static_cast<unsigned>(::geteuid()));
}

// Makes the folder when missing; true when it is a real folder of this user
// that nobody else may enter.
bool PrivateFolder(const std::string& folder) {
    if (::mkdir(folder.c_str(), S_IRWXU) != 0 && errno != EEXIST) return false;
    struct stat info {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// The namespace as the first part of a file name: a fixed-width hash, so
// that any namespace gives a short, safe name.
std::string NamespaceTag(const std::string& ipcNamespace) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (unsigned char c : ipcNamespace) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    return Format("%016llx.", static_cast<unsigned long long>(hash));
}

}  // namespace

std::optional<std::string> EndpointPath(REFCLSID clsid) {
    const std::string folder = EndpointFolder();
    if (!PrivateFolder(folder)) return std::nullopt;
    return JoinPath(folder, NamespaceTag(IpcNamespace()) + GuidToString(clsid));
}

void RemoveNamespaceEndpoints(const std::string& ipcNamespace) {
    if (ipcNamespace.empty()) return;
    const std::string folder = EndpointFolder();
    const std::string tag = NamespaceTag(ipcNamespace);
    DIR* entries = ::opendir(folder.c_str());
    if (!entries) return;
    while (const dirent* entry = ::readdir(entries)) {
        const std::string name = entry->d_name;
        if (name.compare(0, tag.size(), tag) == 0) ::unlink(JoinPath(folder, name).c_str());
    }
    ::closedir(entries);
}

}  // namespace tolk::rpc
