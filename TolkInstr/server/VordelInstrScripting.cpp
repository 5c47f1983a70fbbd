// IZolan, the library's dual interface for scripting clients and the local
// server: the status detail and identify through the object's own host
// operations (the diagnostics starts are in VordelInstrDiagnostics.cpp). The
// host operations of method, print and describe and the data channels are
// not served by this object yet: they answer E_NOTIMPL.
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

HRESULT CVordelInstr::RetrieveMethod(BSTR*) {
    return E_NOTIMPL;
}

HRESULT CVordelInstr::PrintMethod(BSTR, LONG, _InstrPrintType, BSTR*) {
    return E_NOTIMPL;
}

HRESULT CVordelInstr::SupplyMethodParameters(LONG) {
    return E_NOTIMPL;
}

HRESULT CVordelInstr::PrintMethodParameters(LONG, LONG, BSTR*) {
    return E_NOTIMPL;
}

HRESULT CVordelInstr::PrintFunction(LONG, LONG, LONG, BSTR*) {
    return E_NOTIMPL;
}

HRESULT CVordelInstr::RunFunctions(BSTR) {
    return E_NOTIMPL;
}

HRESULT CVordelInstr::Describe(_InstrDescription*, SHORT*, IID**) {
    return E_NOTIMPL;
}

HRESULT CVordelInstr::ShowControlPanel(LONG) {
    return E_NOTIMPL;
}

HRESULT CVordelInstr::GetPostRunReport(BSTR*) {
    return E_NOTIMPL;
}

HRESULT CVordelInstr::PrintPostRunReport(LONG, LONG, BSTR*) {
    return E_NOTIMPL;
}

HRESULT CVordelInstr::GetConfiguration(LONG) {
    return E_NOTIMPL;
}

HRESULT CVordelInstr::PrintConfiguration(LONG, BSTR*) {
    return E_NOTIMPL;
}

HRESULT CVordelInstr::GetFunctions(LONG*, _InstrFunction**) {
    return E_NOTIMPL;
}

HRESULT CVordelInstr::GetInstrumentImages(LONG, LONG*, BSTR**) {
    return E_NOTIMPL;
}

HRESULT CVordelInstr::GetChannels(BSTR, LONG*, _InstrChannelInfo**) {
    return E_NOTIMPL;
}

HRESULT CVordelInstr::SpecifyChannels(LONG, LONG) {
    return E_NOTIMPL;
}

HRESULT CVordelInstr::GetData(LONG, VARIANT*, bool*) {
    return E_NOTIMPL;
}

HRESULT CVordelInstr::SetDataFormat(_InstrDataFormat) {
    return E_NOTIMPL;
}
