// The registry file shared by every process of one installation, at
// RegistryFilePath(). Readers parse the file again only when it was replaced
// since their last access; every change is made under a file lock on a fresh
// read of the file and written whole to a temporary file that is renamed
// over the old one, so a reader always sees one complete version. The
// temporary file of a writer that died before its rename is removed by the
// next writer; folders the store creates are for the owning user only.
//
// A file that does not parse is reported once (per damaged version) and left
// exactly as it is: reads answer DamagedFile and changes are refused until
// someone repairs or removes it.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "Platform/registry/RegistryTree.h"

namespace tolk {

class RegistryStore {
public:
    using Reader = std::function<RegistryStatus(const RegistryNode& root)>;
    // Changes `root` and sets `changed` when the file must be written; the
    // file is written only when it returns Ok with `changed` set.
    using Changer = std::function<RegistryStatus(RegistryNode& root, bool& changed)>;

    // The one store of the process; it lives until the process ends.
    static RegistryStore& Instance();

    RegistryStatus Read(const Reader& read);
    RegistryStatus Change(const Changer& change);
    // The version of the file that reads answer from now, looked at as a
    // read looks: a number that changes whenever the store takes another
    // version of the file, also one this process wrote. None while the
    // file cannot be read or is damaged.
    std::optional<uint64_t> Version();

    RegistryStore() = default;
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

private:
    RegistryStatus Refresh(const std::string& path);
    // Refresh, once per look of a RegistryReadTogether of this thread.
    RegistryStatus RefreshForRead(const std::string& path);
    RegistryStatus Load(const std::string& path);
    RegistryStatus Write(const std::string& path, const RegistryNode& root);
    void Forget();
    RegistryStatus Problem(RegistryStatus status, const std::string& message);

    std::mutex m_mutex;
    std::string m_path;
    // The version of the file that m_root holds. The descriptor stays open so
    // that its inode cannot be reused by a later version while we compare.
    int m_fd = -1;
    struct stat m_stat {};
    bool m_missing = false;
    RegistryStatus m_status = RegistryStatus::Ok;
    RegistryNode m_root;
    // Counts the versions the store has taken (and forgotten).
    uint64_t m_generation = 0;
    std::string m_lastProblem;
    std::string m_pendingReport;
};

// While one lives, the registry reads of the calling thread answer from one
// look at the file: the first read brings the store up to date, the later
// ones take the version it found, unless the store has since taken another
// (then they look again). For values read together, microseconds apart and
// without waiting in between, which then answer as read at that one look.
// Scopes may nest; a change is always made on a fresh look.
class RegistryReadTogether {
public:
    RegistryReadTogether();
    ~RegistryReadTogether();
    RegistryReadTogether(const RegistryReadTogether&) = delete;
    RegistryReadTogether& operator=(const RegistryReadTogether&) = delete;
};

// Receives the report of a damaged, unreadable or unwritable registry file
// (the file, and for a damaged one the line and the reason), which goes to
// stderr in any case; the diagnostic log installs one that logs it too.
using RegistryReporter = std::function<void(const std::string& message)>;
// Installs a reporter; an empty one restores the default. The reporter is
// called outside the store's lock and may use the registry itself.
void SetRegistryReporter(RegistryReporter reporter);

}  // namespace tolk
