// The write by renaming of instrument documents: readers of a document file
// see either the old text or the new one, never a part.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "Platform/files/Files.h"
#include "Platform/ipc/NamedMutex.h"
#include "Platform/paths/Paths.h"
#include "Platform/text/Format.h"
#include "Platform/text/Utf.h"
#include "TolkCommon/instrument/InstrumentDocument.h"
#include "TolkCommon/services/ModelAndRootFolder.h"
#include "TolkCommon/services/SecurityAttrib.h"

namespace {

constexpr char kDocumentFilesMutex[] = "HALVORDRAVICCONFIG_STATUS";
constexpr uint32_t kDocumentFilesWaitMs = 500;

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A new file beside the target holding the bytes, synced when `sync`; its
// name in `tempPath`. Nothing is left behind on failure.
bool WriteTemporaryFile(const std::string& target, const std::string& bytes, bool sync,
                        std::string& tempPath) {
    tempPath = tolk::Format("%s/%s_%X_XXXXXX", FolderOf(target).c_str(),
                            tolk::SanitizeName(GetInstrumentModelID()).c_str(),
                            static_cast<unsigned>(time(nullptr)));
    int fd = mkostemp(tempPath.data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool written = tolk::WriteAll(fd, bytes.data(), bytes.size()) && (!sync || fsync(fd) == 0);
    written = close(fd) == 0 && written;
    if (!written) unlink(tempPath.c_str());
    return written;
}

void SyncFolder(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

bool InstrumentDocument::WriteXMLFileInternal(const char*, const char* path, const OLECHAR* xml,
                                              bool locked) {
    if (!path || !*path || !xml || !*xml) return false;
    const std::string target = path;
    // The locked write keeps documents, which must survive a crash of the
    // machine; the unlocked one the status-detail file, rewritten at every
    // poll and deleted at every start, for which waiting for the disk at
    // every poll buys nothing. Readers see a whole file either way.
    const bool durable = locked;
    std::string tempPath;
    if (!WriteTemporaryFile(target, tolk::Utf16ToUtf8(xml), durable, tempPath)) return false;

    bool renamed = false;
    if (locked) {
        CSecurityAttrib security;
        auto mutex =
            tolk::NamedMutex::Open(kDocumentFilesMutex, *security.GetFullAccessAttributes());
        tolk::NamedMutexHold hold(mutex.get(), kDocumentFilesWaitMs);
        renamed = hold.Held() && rename(tempPath.c_str(), target.c_str()) == 0;
    } else {
        renamed = rename(tempPath.c_str(), target.c_str()) == 0;
    }
    if (!renamed) {
        unlink(tempPath.c_str());
        return false;
    }
    if (durable) SyncFolder(FolderOf(target));
    return true;
}
