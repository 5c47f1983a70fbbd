/*
 * Decides from the Windows version whether WinHTTP can be used, and logs each answer. An
 * undetected system and one outside the NT family are refused, a major version above 5 is
 * accepted, and Judge settles the rest by minor version and service pack.
 */
#include "Platform/os/OsVersion.h"
#include "TolkCommon/connections/Connection.h"
#include "TolkCommon/services/DiagnosticLog.h"

namespace {

struct Verdict {
    const char* system;
    bool supported;
};

// Version 5 systems offer WinHTTP from a service pack on; newer ones always,
// older ones never.
Verdict Judge(const tolk::OsVersion& version) {
    if (version.major < 5) return {"Windows NT", false};
    if (version.minor == 0) return {"Windows 2000", version.servicePack >= 3};
    if (version.minor == 1) return {"Windows XP", version.servicePack >= 1};
    return {"Windows Server 2003 or later", true};
}

}  // namespace

bool CConnection::OsSupportsWinHttp() {
    std::optional<tolk::OsVersion> version = tolk::GetOsVersionProvider().Version();
    if (!version) {
        DiagnosticLog(DiagDebug, "DEBUG", "Unable To Detect OS,  Returning false");
        return false;
    }
    if (!version->ntFamily) {
        DiagnosticLog(DiagDebug, "DEBUG", "Unsupported OS (Win 95,98 or ME)   Returning false");
        return false;
    }
    // Must come before Judge, which above major version 4 looks only at the minor number and would
    // take 6.1 for Windows XP.
    if (version->major > 5) {
        DiagnosticLog(DiagDebug, "DEBUG", "Unknown New Windows Version,  Returning true");
        return true;
    }
    Verdict verdict = Judge(*version);
    DiagnosticLog(DiagDebug, "DEBUG", "Detected OS is : %s Service Pack %d, Returning %s",
                  verdict.system, static_cast<int>(version->servicePack),
                  verdict.supported ? "true" : "false");
    return verdict.supported;
}
