/*
 * Turns what stat finds at a path into a reason text, where empty means usable, and compares it
 * with the last refusal to decide whether to log.
 */
#include "TolkInstr/server/StatusFileCheck.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "Platform/files/Files.h"
#include "TolkCommon/services/DiagnosticLog.h"

namespace {

// Why the file at `path` cannot be used; empty when it can.
std::string WhyNotUsable(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        return errno == ENOENT ? std::string() : std::string(std::strerror(errno));
    return tolk::NotRegularFileReason(status.st_mode);
}

}  // namespace

bool StatusFileCheck::Usable(const std::string& path) {
    const std::string reason = WhyNotUsable(path);
    if (reason.empty()) {
        // Forgetting the refusal lets the same trouble be logged again when it returns after a
        // usable check.
        m_refused.clear();
        return true;
    }
    std::string refused = path + ": " + reason;
    if (refused != m_refused) {
        DiagnosticLog(DiagError, "StatusDetail", "The status file %s is not used: %s", path.c_str(),
                      reason.c_str());
        m_refused = std::move(refused);
    }
    return false;
}
