/*
 * Works out the socket path for a class and clears away what a namespace left behind. Both entry
 * points build on the same folder and the same namespace tag, so the clean-up matches the names
 * that EndpointPath gives out. Only EndpointPath creates the folder, and it gives no path unless
 * the folder passes the privacy checks.
 */
#include "Platform/rpc/Endpoint.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Platform/paths/Paths.h"
#include "Platform/rpc/RpcReport.h"
#include "Platform/text/Format.h"

namespace tolk::rpc {

namespace {

std::string EndpointFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative value would depend on each program's working directory, so client and server
    // could miss each other. Unset, empty or relative, it falls back to /tmp: user 1000 gets
    // /tmp/tolkware-1000.
    if (runtime && runtime[0] == '/') return JoinPath(runtime, "tolkware");
    return Format("/tmp/tolkware-%u", static_cast<unsigned>(::geteuid()));
}

// Makes the folder when missing; true when it is a real folder of this user
// that nobody else may enter, else the reason is reported.
bool PrivateFolder(const std::string& folder) {
    // EEXIST is no failure: the checks below decide whether the existing entry will do.
    if (::mkdir(folder.c_str(), S_IRWXU) != 0 && errno != EEXIST) {
        ReportRefusal(Format("Cannot make the local-server folder %s: %s", folder.c_str(),
                             std::strerror(errno)));
        return false;
    }
    struct stat info {};
    // lstat does not follow a symbolic link, so a link is refused as not being a folder, wherever
    // it points.
    if (::lstat(folder.c_str(), &info) != 0) {
        ReportRefusal(Format("Cannot look at the local-server folder %s: %s", folder.c_str(),
                             std::strerror(errno)));
        return false;
    }
    const unsigned self = ::geteuid();
    // The first failed test gives the reported reason. A folder of mode 0755 fails the last one,
    // since group and others hold 055.
    if (!S_ISDIR(info.st_mode)) {
        ReportRefusal(Format("Refused the local-server folder %s: it is not a folder; remove it",
                             folder.c_str()));
    } else if (info.st_uid != self) {
        ReportRefusal(
            Format("Refused the local-server folder %s: it belongs to user %u, not to "
                   "this user (%u); remove it",
                   folder.c_str(), static_cast<unsigned>(info.st_uid), self));
    } else if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        ReportRefusal(
            Format("Refused the local-server folder %s: others may use it (mode %03o); "
                   "make it private (chmod 700) or remove it",
                   folder.c_str(), static_cast<unsigned>(info.st_mode & 0777)));
    } else {
        return true;
    }
    return false;
}

// The namespace as the first part of a file name: a fixed-width hash, so
// that any namespace gives a short, safe name.
std::string NamespaceTag(const std::string& ipcNamespace) {
    // Client and server must reach the same hash, so changing a constant or the order of steps
    // moves every socket. The product wraps at 64 bits.
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (unsigned char c : ipcNamespace) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    // Padded to 16 digits and closed by a dot, so no tag is the beginning of another.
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
        // Comparing only the prefix also catches the ".lock" and ".serving" files, whose names
        // start with the socket's.
        if (name.compare(0, tag.size(), tag) == 0) ::unlink(JoinPath(folder, name).c_str());
    }
    ::closedir(entries);
}

}  // namespace tolk::rpc
