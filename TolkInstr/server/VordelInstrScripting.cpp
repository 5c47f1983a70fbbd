// IZolan, the library's dual interface for scripting clients and the local
// server: the status detail and identify through the object's own host
// operations (the diagnostics starts are in VordelInstrDiagnostics.cpp).
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkInstr/server/VordelInstr.h"

HRESULT CVordelInstr::get_statusDetail(BSTR* statusDetail) {
    _InstrStatus state = INSTR_UNKNOWN;
    bool hasErrors = false;
    // A null out-pointer is GetStatusDetail's to log.
    GetStatusDetail(&state, &hasErrors, statusDetail);
    return S_OK;
}

HRESULT CVordelInstr::identify(BSTR configurationName, LONG desiredOptions) {
    Identify(configurationName, desiredOptions);
    return S_OK;
}

HRESULT CVordelInstr::getInactivitySeconds(LONG* seconds) {
    DiagnosticLog(DiagDebug, "CVordelInstr",
                  "Obsolete CVordelInstr::getInactivitySeconds() was called");
    if (seconds) *seconds = 0;
    return S_OK;
}
